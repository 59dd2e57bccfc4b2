/*
 * Decodes the saved pictures once at construction, then steps through them with a chain of
 * one-shot timers. startImageSlider() schedules the first tick; each tick moves the page,
 * announces it and schedules the next one.
 */
#include "state/sub_window/sub_window_right_state.h"

#include "helpers/log.h"
#include "helpers/settings.h"
#include "helpers/settings_keys.h"
#include "helpers/timers.h"

SubWindowRightState::SubWindowRightState(QObject* parent) : QObject(parent) {
    loadSavedImages();
}

void SubWindowRightState::loadSavedImages() {
    const auto saved = Settings::instance().getStringList(SettingsKeys::imageBase64List);
    if (!saved)
        return;
    m_pages.reserve(saved->size());
    for (size_t i = 0; i < saved->size(); ++i) {
        Page page;
        page.image = decode((*saved)[i], page.error);
        if (page.image.isNull())
            Log::line("Failed to load image at page " + std::to_string(i) + ": " + page.error);
        // A picture that failed still takes its place, with a null image and its error, so page
        // numbers match positions in the saved list.
        m_pages.push_back(std::move(page));
    }
}

QImage SubWindowRightState::decode(const std::string& base64, std::string& error) {
    const auto decoded = QByteArray::fromBase64Encoding(QByteArray::fromStdString(base64),
                                                        QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded) {
        error = "the text is not Base64";
        return {};
    }
    QImage image = QImage::fromData(*decoded);
    if (image.isNull())
        error = "the data is not a picture";
    return image;
}

void SubWindowRightState::startImageSlider() {
    // The flag is not reset once set, so a second call cannot start a second chain of ticks that
    // would turn the pages too fast.
    if (m_sliding || m_pages.empty())
        return;
    m_sliding = true;
    scheduleTick();
}

void SubWindowRightState::scheduleTick() {
    Timers::singleShot(Timers::durations().slideMs, this, [this] { tick(); });
}

void SubWindowRightState::tick() {
    if (!m_pages.empty()) {
        const int next = m_currentPage + 1;
        // Three pages run 0, 1, 2, 0.
        m_currentPage = next >= static_cast<int>(m_pages.size()) ? 0 : next;
        emit pageChanged(m_currentPage);
    }
    scheduleTick();
}
