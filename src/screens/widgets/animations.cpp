/*
 * Runs the section slide and the window pop-in as Qt animations owned by the widget they move. The
 * slide keeps its state on the section itself, as a named child animation and a property with the
 * wanted visibility, so a later call can find a running change and either leave it or turn it
 * round. The pop-in suspends the layout's size constraint for its duration and restores it at the
 * end.
 */
#include "screens/widgets/animations.h"

#include "helpers/timers.h"

#include <QLayout>
#include <QParallelAnimationGroup>
#include <QPointer>
#include <QPropertyAnimation>
#include <QVariantAnimation>
#include <QWidget>

namespace {

constexpr char kSlideName[] = "SlideAnimation";
constexpr char kSlideTarget[] = "slideTarget";

// Lifting the height limit matters for hiding too: a section left at a maximum of 0 would stay
// flat when next shown.
void finishSlide(QWidget* section, bool shown) {
    section->setMaximumHeight(QWIDGETSIZE_MAX);
    section->setVisible(shown);
}

} // namespace

namespace Animations {

void slideVisible(QWidget* section, bool shown) {
    // Only direct children are searched, as a nested section may have a slide of the same name.
    auto* running = section->findChild<QVariantAnimation*>(kSlideName, Qt::FindDirectChildrenOnly);
    if (running && running->state() == QAbstractAnimation::Running &&
        section->property(kSlideTarget).toBool() == shown)
        return;
    bool wasRunning = false;
    if (running) {
        wasRunning = running->state() == QAbstractAnimation::Running;
        // An animation stopped before its end emits no finished signal, so the old target is not
        // applied and the section keeps its present height.
        running->stop();
        delete running;
    }
    const int ms = Timers::durations().animationMs;
    if (ms <= 0 || !section->window()->isVisible()) {
        finishSlide(section, shown);
        return;
    }
    // Already in the wanted state. The test is skipped after an interrupted slide, because a
    // section that is halfway through hiding is not hidden yet and would pass for shown.
    if (!wasRunning && section->isHidden() != shown) {
        section->setMaximumHeight(QWIDGETSIZE_MAX);
        return;
    }

    // A reversed slide goes on from where it was: a hide caught at 80 pixels grows back from 80,
    // not from 0.
    const int from = section->isHidden() ? 0 : section->height();
    const int to = shown ? section->sizeHint().height() : 0;
    // The limit is set before the section becomes visible, so it does not flash at full height. A
    // section being hidden also stays visible until finishSlide.
    section->setMaximumHeight(from);
    section->setVisible(true);
    section->setProperty(kSlideTarget, shown);
    auto* slide = new QVariantAnimation(section);
    slide->setObjectName(kSlideName);
    slide->setDuration(ms);
    slide->setEasingCurve(QEasingCurve::InOutCubic);
    slide->setStartValue(from);
    slide->setEndValue(to);
    QObject::connect(slide, &QVariantAnimation::valueChanged, section,
                     [section](const QVariant& value) { section->setMaximumHeight(value.toInt()); });
    QObject::connect(slide, &QVariantAnimation::finished, section, [section, slide, shown]() {
        finishSlide(section, shown);
        slide->deleteLater();
    });
    slide->start();
}

void popIn(QWidget* window) {
    const int ms = Timers::durations().animationMs;
    if (ms <= 0 || !window->isVisible())
        return;
    const QRect end = window->geometry();
    // Four fifths of the final size about the same centre: a 500 by 300 window starts at 400 by
    // 240.
    QRect start(0, 0, end.width() * 8 / 10, end.height() * 8 / 10);
    start.moveCenter(end.center());
    // The layout would hold the window at its minimum size while it grows.
    QLayout* layout = window->layout();
    const QLayout::SizeConstraint constraint =
        layout ? layout->sizeConstraint() : QLayout::SetDefaultConstraint;
    if (layout)
        layout->setSizeConstraint(QLayout::SetNoConstraint);
    window->setMinimumSize(0, 0);

    auto* group = new QParallelAnimationGroup(window);
    auto* fade = new QPropertyAnimation(window, "windowOpacity", group);
    fade->setDuration(ms);
    fade->setStartValue(0.0);
    fade->setEndValue(1.0);
    auto* grow = new QPropertyAnimation(window, "geometry", group);
    grow->setDuration(ms);
    grow->setEasingCurve(QEasingCurve::OutBack);
    grow->setStartValue(start);
    grow->setEndValue(end);
    window->setWindowOpacity(0.0);
    window->setGeometry(start);
    // The layout may be deleted while the animation runs, hence the guarded pointer.
    QPointer<QLayout> kept(layout);
    QObject::connect(group, &QAbstractAnimation::finished, window, [window, kept, constraint, end]() {
        window->setGeometry(end);
        window->setWindowOpacity(1.0);
        if (kept)
            kept->setSizeConstraint(constraint);
    });
    group->start(QAbstractAnimation::DeleteWhenStopped);
}

} // namespace Animations
