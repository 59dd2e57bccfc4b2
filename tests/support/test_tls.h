#pragma once

#include <QSslCertificate>
#include <QSslConfiguration>
#include <QSslKey>
#include <QTemporaryDir>

#include <memory>

// Certificates made at test time with openssl: a test CA that only the tests
// trust, a server certificate for 127.0.0.1 signed by it, and a self-signed
// certificate for 127.0.0.1 that nobody trusts. Made once per test process.
class TestTls {
public:
    static const TestTls& instance();

    // A client configuration that trusts the test CA and nothing else.
    QSslConfiguration clientTrustingTestCa() const;
    // A server configuration presenting the CA-signed certificate, or the
    // untrusted self-signed one.
    QSslConfiguration serverConfiguration(bool untrusted = false) const;

    QSslCertificate ca;

private:
    TestTls();
    std::unique_ptr<QTemporaryDir> m_dir;
    QSslCertificate m_server;
    QSslKey m_serverKey;
    QSslCertificate m_untrusted;
    QSslKey m_untrustedKey;
};
