/*
 * Tests the list of uploaded images, kept in the settings as Base64 texts. addImages() reads a
 * batch of files, appends it to the list and saves, or changes nothing and answers false when one
 * file cannot be read. loadSavedImages() brings the saved list back into a new section.
 */
#include "helpers/settings.h"
#include "helpers/settings_keys.h"
#include "pos_test.h"
#include "state/setting_widget/admin_widget/image_upload_widget_state.h"

#include <QFile>

namespace {

using List = std::vector<std::string>;

} // namespace

class ImageUploadWidgetStateTest : public PosTest {
protected:
    // The file is closed when f goes out of scope, so its bytes are on disk before the path is
    // used.
    QString file(const QString& name, const QByteArray& bytes) {
        const QString path = QString::fromStdString(supportDir()) + "/" + name;
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        return path;
    }
    static List saved() {
        return Settings::instance().getStringList(SettingsKeys::imageBase64List).value_or(List{"<unset>"});
    }
};

TEST_F(ImageUploadWidgetStateTest, BatchesAppendInOrderAndTheFirstImageStaysFirst) {
    // The length 11 is given because a plain C string would end at the zero byte after "first";
    // the image must survive it whole.
    const QString a = file("a.png", QByteArray("first\0image", 11));
    const QString b = file("b.png", "second");
    // 3000 bytes become 4000 Base64 characters, long enough for an encoder that wraps its lines to
    // show it.
    const QString c = file("c.png", QByteArray(3000, '\xff'));
    ImageUploadWidgetState state;
    state.loadSavedImages();
    EXPECT_TRUE(state.images().empty());
    EXPECT_TRUE(runTask(state.addImages({a})));
    EXPECT_TRUE(runTask(state.addImages({b, c})));
    const List expected{QByteArray("first\0image", 11).toBase64().toStdString(),
                        QByteArray("second").toBase64().toStdString(),
                        QByteArray(3000, '\xff').toBase64().toStdString()};
    EXPECT_EQ(saved(), expected);
    EXPECT_EQ(state.images(), expected);
    EXPECT_EQ(saved()[2].find('\n'), std::string::npos) << "no line breaks";

    ImageUploadWidgetState reopened;
    reopened.loadSavedImages();
    EXPECT_EQ(reopened.images(), expected);
    EXPECT_TRUE(runTask(reopened.addImages({})));
    EXPECT_EQ(saved(), expected) << "nothing picked, nothing changes";
}

TEST_F(ImageUploadWidgetStateTest, AnUnreadableFileSavesNothingOfItsBatch) {
    const QString a = file("a.png", "kept");
    ImageUploadWidgetState state;
    ASSERT_TRUE(runTask(state.addImages({a})));
    const QString missing = QString::fromStdString(supportDir()) + "/gone.png";
    // The readable file comes first, so it has already been read when the missing one fails; it
    // must still not be saved.
    EXPECT_FALSE(runTask(state.addImages({file("b.png", "new"), missing})));
    EXPECT_EQ(saved(), List{QByteArray("kept").toBase64().toStdString()});
    EXPECT_EQ(state.images().size(), 1u);
    EXPECT_FALSE(runTask(state.addImages({QString::fromStdString(supportDir())})))
        << "a folder is no image file";
    EXPECT_EQ(state.images().size(), 1u);
}

TEST_F(ImageUploadWidgetStateTest, ClearingRemovesTheSetting) {
    ImageUploadWidgetState state;
    ASSERT_TRUE(runTask(state.addImages({file("a.png", "x")})));
    state.clearImages();
    // The key is removed, not set to an empty list.
    EXPECT_FALSE(Settings::instance().contains(SettingsKeys::imageBase64List));
    EXPECT_TRUE(state.images().empty());
}

// The batch read is kept also when the section was left while it was read.
TEST_F(ImageUploadWidgetStateTest, LeavingTheSectionDuringAnUploadKeepsTheBatch) {
    // An image saved earlier, which the finished upload must keep in front of its own.
    Settings::instance().setStringList(SettingsKeys::imageBase64List, {"b2xk"});
    auto* state = new ImageUploadWidgetState();
    state->loadSavedImages();
    // A QCoro task starts running at the call, so the upload is under way when the section is
    // deleted. From then on the coroutine may not use the object's members; it has to finish from
    // what it holds itself.
    QCoro::Task<bool> upload = state->addImages({file("a.png", "new")});
    delete state;
    EXPECT_TRUE(runTask(std::move(upload)));
    EXPECT_EQ(saved(), (List{"b2xk", QByteArray("new").toBase64().toStdString()}));
}
