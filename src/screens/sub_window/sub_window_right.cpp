/*
 * Shows the state's pictures as pages lying side by side on one long strip, which moves behind a
 * viewport one page wide. The state decides which page is due and emits pageChanged; slideTo()
 * then animates the strip there. layoutPages() places the pages whenever the viewport changes
 * size, because their positions depend on its width. m_shownPage links the two: a resize puts the
 * strip straight at that page.
 */
#include "screens/sub_window/sub_window_right.h"

#include "state/sub_window/sub_window_right_state.h"

#include <QGraphicsDropShadowEffect>
#include <QEvent>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPropertyAnimation>
#include <QVBoxLayout>

namespace {

// One picture, drawn from the state's only copy: scaled to cover the page,
// the overflow cropped evenly, corners rounded 8.
class ImagePage : public QWidget {
public:
    ImagePage(const QImage& image, QWidget* parent) : QWidget(parent), m_image(image) {}

protected:
    // A null image has no width to divide by, and an empty widget would give a zero scale, so both
    // are left unpainted.
    void paintEvent(QPaintEvent*) override {
        if (m_image.isNull() || width() <= 0 || height() <= 0)
            return;
        // The larger ratio makes the picture cover both directions. A widget of 400x300 with an
        // 800x400 image has ratios 0.5 and 0.75; at 0.75 the part shown is about 533x400 image
        // pixels, starting about 133 from the left and 0 from the top.
        const double scale = std::max(double(width()) / m_image.width(), double(height()) / m_image.height());
        const QSizeF shown(width() / scale, height() / scale);
        const QRectF source(
            QPointF((m_image.width() - shown.width()) / 2, (m_image.height() - shown.height()) / 2), shown);
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        QPainterPath clip;
        clip.addRoundedRect(rect(), 8, 8);
        painter.setClipPath(clip);
        painter.drawImage(QRectF(rect()), m_image, source);
    }

private:
    // A reference, so the image in the state's page list must stay in place for as long as this
    // page can paint.
    const QImage& m_image;
};

} // namespace

SubWindowRight::SubWindowRight(QWidget* parent) : QWidget(parent), m_state(new SubWindowRightState(this)) {
    setObjectName("Slideshow");
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet("#Slideshow { background: white; border-radius: 12px; }");
    auto* shadow = new QGraphicsDropShadowEffect(this);
    shadow->setBlurRadius(16);
    shadow->setOffset(0, 4);
    shadow->setColor(QColor(0, 0, 0, 40));
    setGraphicsEffect(shadow);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(8, 8, 8, 8);
    const auto& pages = m_state->pages();
    // Leaves m_viewport and m_strip null, which is why slideTo() and layoutPages() test for the
    // strip first.
    if (pages.empty()) {
        auto* none = new QLabel(tr("No images available"), this);
        none->setObjectName("NoImages");
        none->setAlignment(Qt::AlignCenter);
        layout->addWidget(none);
        return;
    }
    m_viewport = new QWidget(this);
    m_viewport->setObjectName("Pages");
    layout->addWidget(m_viewport);
    m_viewport->installEventFilter(this);
    m_strip = new QWidget(m_viewport);
    for (size_t i = 0; i < pages.size(); ++i) {
        // A picture that is null still gets a page, so page numbers here stay equal to the state's
        // indexes.
        QWidget* page;
        if (pages[i].image.isNull()) {
            auto* failed = new QLabel(tr("Failed to load image"), m_strip);
            failed->setAlignment(Qt::AlignCenter);
            page = failed;
        } else {
            page = new ImagePage(pages[i].image, m_strip);
        }
        page->setObjectName(QStringLiteral("Page%1").arg(i));
    }
    connect(m_state, &SubWindowRightState::pageChanged, this, &SubWindowRight::slideTo);
}

void SubWindowRight::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // The slider starts with the first frame.
    m_state->startImageSlider();
}

bool SubWindowRight::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_viewport && event->type() == QEvent::Resize)
        layoutPages();
    return QWidget::eventFilter(watched, event);
}

// With three pages and a viewport 400 wide, the pages sit at x 0, 400 and 800 on a strip 1200
// wide, and page 2 is shown by moving the strip to -800.
void SubWindowRight::layoutPages() {
    if (!m_strip)
        return;
    const QSize size = m_viewport->size();
    // Direct children come back in the order they were created, which is the page order.
    const auto pages = m_strip->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly);
    for (int i = 0; i < pages.size(); ++i)
        pages[i]->setGeometry(i * size.width(), 0, size.width(), size.height());
    m_strip->resize(size.width() * static_cast<int>(pages.size()), size.height());
    // A running slide aims at a position worked out from the old width, so it is stopped and the
    // strip jumps to its page.
    if (m_animation)
        m_animation->stop();
    m_strip->move(-m_shownPage * size.width(), 0);
}

// Records the target before moving, so a resize in the middle of a slide lands on the new page.
// With no start value set, the animation begins where the strip is now, even if the previous slide
// was cut short.
void SubWindowRight::slideTo(int page) {
    if (!m_strip)
        return;
    m_shownPage = page;
    if (m_animation)
        m_animation->stop();
    auto* animation = new QPropertyAnimation(m_strip, "pos", this);
    animation->setDuration(slideAnimationMs);
    animation->setEasingCurve(QEasingCurve::InOutCubic);
    animation->setEndValue(QPoint(-page * m_viewport->width(), 0));
    // The animation deletes itself when it stops; m_animation is a QPointer and becomes null then,
    // so the tests before stop() hold.
    animation->start(QAbstractAnimation::DeleteWhenStopped);
    m_animation = animation;
}
