/*
 * Shows the state's base64 images as square thumbnails and lets the user add or clear them.
 * Buttons act on the state, and its imagesChanged signal makes _displayImages rebuild the whole
 * grid, so the grid is not edited in place. Picking runs as a coroutine that may outlast the
 * widget.
 */
#include "screens/setting_widget/admin_widget/image_upload_widget.h"

#include "screens/setting_widget/admin_widget/admin_controls.h"
#include "screens/widgets/image_picker.h"
#include "state/setting_widget/admin_widget/image_upload_widget_state.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QImage>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QVBoxLayout>

namespace {
constexpr int cellSide = 160;

// The image scaled to cover a square cell, cut to it.
QPixmap covering(const QImage& image) {
    // Bytes that do not decode give a null image. Its cell stays blank but keeps its place and is
    // still counted.
    if (image.isNull())
        return QPixmap();
    // Expanding makes the shorter side 160 and lets the longer one run over, and the middle is
    // then cut out. A 320x200 image becomes 256x160, so x is 48, y is 0 and 48 pixels go from each
    // side.
    const QImage scaled =
        image.scaled(cellSide, cellSide, Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation);
    const int x = (scaled.width() - cellSide) / 2;
    const int y = (scaled.height() - cellSide) / 2;
    return QPixmap::fromImage(scaled.copy(x, y, cellSide, cellSide));
}
} // namespace

ImageUploadWidget::ImageUploadWidget(QWidget* parent)
    : QWidget(parent), m_state(new ImageUploadWidgetState(this)), m_grid(new QWidget(this)),
      m_gridLayout(new QGridLayout(m_grid)), m_empty(new QLabel(this)) {
    setObjectName("ImageUploadWidget");
    auto* layout = new QVBoxLayout(this);
    m_gridLayout->setSpacing(10);
    layout->addWidget(m_grid);
    m_empty->setObjectName("NoImages");
    m_empty->setText(QStringLiteral("🖼"));
    QFont font = m_empty->font();
    font.setPixelSize(96);
    m_empty->setFont(font);
    m_empty->setStyleSheet("color: grey;");
    layout->addWidget(m_empty, 0, Qt::AlignCenter);

    auto* buttons = new QHBoxLayout();
    buttons->addWidget(AdminControls::button(
        tr("Upload Images"), ButtonType::primary, ButtonSize::normal, [this] { _pickImages(); }, this));
    m_clear = AdminControls::button(
        tr("Clear Images"), ButtonType::danger, ButtonSize::normal, [this] { m_state->clearImages(); }, this);
    buttons->addWidget(m_clear);
    buttons->addStretch();
    layout->addLayout(buttons);
    layout->addStretch();

    connect(m_state, &ImageUploadWidgetState::imagesChanged, this, &ImageUploadWidget::_displayImages);
    m_state->loadSavedImages();
    // Draws the first view even if loading signalled no change, so that either the grid or the
    // empty sign is shown.
    _displayImages();
}

void ImageUploadWidget::_displayImages() {
    // takeAt gives up the layout item but leaves its label a child of m_grid, so both are deleted
    // here. Otherwise old cells would pile up under the new ones.
    while (QLayoutItem* item = m_gridLayout->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    const auto& images = m_state->images();
    int i = 0;
    for (const std::string& base64 : images) {
        auto* cell = new QLabel(m_grid);
        cell->setFixedSize(cellSide, cellSide);
        const QByteArray bytes = QByteArray::fromBase64(QByteArray::fromStdString(base64));
        cell->setPixmap(covering(QImage::fromData(bytes)));
        // Three cells to a row: image 4, counting from 0, lands in row 1, column 1.
        m_gridLayout->addWidget(cell, i / 3, i % 3);
        ++i;
    }
    m_shown = i;
    m_grid->setVisible(!images.empty());
    m_empty->setVisible(images.empty());
    m_clear->setVisible(!images.empty());
    emit imagesShown();
}

QCoro::Task<void> ImageUploadWidget::_pickImages() {
    // The widget may be destroyed while the picker is open or the upload is awaited, so self is
    // checked after both before members are touched. An empty pick skips the upload but still
    // emits uploadFinished.
    QPointer<ImageUploadWidget> self(this);
    const QStringList picked = ImagePicker::installed().pickImages(this);
    if (!picked.isEmpty() && self)
        co_await m_state->addImages(picked);
    if (self)
        emit self->uploadFinished();
}
