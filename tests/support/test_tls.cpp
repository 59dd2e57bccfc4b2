#include "test_tls.h"

#include <QFile>
#include <QProcess>

#include <stdexcept>
#include <string>

namespace {

void openssl(const QString& dir, const QStringList& args) {
    QProcess process;
    process.setWorkingDirectory(dir);
    process.start("openssl", args);
    if (!process.waitForFinished(30000) || process.exitStatus() != QProcess::NormalExit ||
        process.exitCode() != 0)
        throw std::runtime_error("openssl " + args.join(' ').toStdString() +
                                 " failed: " + process.readAllStandardError().toStdString());
}

QByteArray readFile(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw std::runtime_error("cannot read " + path.toStdString());
    return file.readAll();
}

void writeFile(const QString& path, const QByteArray& data) {
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        throw std::runtime_error("cannot write " + path.toStdString());
    file.write(data);
}

const QStringList ecKey = {"-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1", "-nodes"};

} // namespace

const TestTls& TestTls::instance() {
    static const TestTls tls;
    return tls;
}

TestTls::TestTls() : m_dir(std::make_unique<QTemporaryDir>()) {
    const QString dir = m_dir->path();
    writeFile(dir + "/server.ext", "basicConstraints=CA:FALSE\n"
                                   "keyUsage=critical,digitalSignature,keyEncipherment\n"
                                   "extendedKeyUsage=serverAuth\n"
                                   "subjectAltName=IP:127.0.0.1,DNS:localhost\n");
    openssl(dir, QStringList{"req", "-x509"} + ecKey +
                     QStringList{"-keyout", "ca.key", "-out", "ca.pem", "-days", "2", "-subj",
                                 "/CN=POS Test CA", "-addext", "basicConstraints=critical,CA:TRUE", "-addext",
                                 "keyUsage=critical,keyCertSign,cRLSign"});
    openssl(dir, QStringList{"req"} + ecKey +
                     QStringList{"-keyout", "server.key", "-out", "server.csr", "-subj", "/CN=127.0.0.1"});
    openssl(dir, {"x509", "-req", "-in", "server.csr", "-CA", "ca.pem", "-CAkey", "ca.key", "-CAcreateserial",
                  "-out", "server.pem", "-days", "2", "-extfile", "server.ext"});
    openssl(dir, QStringList{"req", "-x509"} + ecKey +
                     QStringList{"-keyout", "untrusted.key", "-out", "untrusted.pem", "-days", "2", "-subj",
                                 "/CN=127.0.0.1", "-addext", "subjectAltName=IP:127.0.0.1,DNS:localhost"});

    ca = QSslCertificate(readFile(dir + "/ca.pem"));
    m_server = QSslCertificate(readFile(dir + "/server.pem"));
    m_serverKey = QSslKey(readFile(dir + "/server.key"), QSsl::Ec);
    m_untrusted = QSslCertificate(readFile(dir + "/untrusted.pem"));
    m_untrustedKey = QSslKey(readFile(dir + "/untrusted.key"), QSsl::Ec);
    if (ca.isNull() || m_server.isNull() || m_serverKey.isNull() || m_untrusted.isNull() ||
        m_untrustedKey.isNull())
        throw std::runtime_error("test certificates could not be read");
}

QSslConfiguration TestTls::clientTrustingTestCa() const {
    QSslConfiguration config = QSslConfiguration::defaultConfiguration();
    config.setCaCertificates({ca});
    config.setPeerVerifyMode(QSslSocket::VerifyPeer);
    return config;
}

QSslConfiguration TestTls::serverConfiguration(bool untrusted) const {
    QSslConfiguration config = QSslConfiguration::defaultConfiguration();
    config.setLocalCertificate(untrusted ? m_untrusted : m_server);
    config.setPrivateKey(untrusted ? m_untrustedKey : m_serverKey);
    config.setPeerVerifyMode(QSslSocket::VerifyNone);
    return config;
}
