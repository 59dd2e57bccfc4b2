#pragma once

#include <QImage>
#include <QObject>

#include <string>
#include <vector>

// The customer window's slideshow: the saved pictures (setting
// imageBase64List, read once at start), decoded once each, and the page
// shown, which moves on every slide interval once the slider has started.
class SubWindowRightState : public QObject {
    Q_OBJECT
public:
    struct Page {
        QImage image;      // null when the text did not decode
        std::string error; // why it did not
    };

    explicit SubWindowRightState(QObject* parent = nullptr);

    const std::vector<Page>& pages() const { return m_pages; }
    int currentPage() const { return m_currentPage; }
    bool sliding() const { return m_sliding; }

    // Starts the slide timer when there are pictures (called once the
    // slideshow is first drawn); none runs without pictures.
    void startImageSlider();

    // A picture file from its Base64 text, strictly: a stray character
    // fails it rather than being skipped. Sets `error` when it fails.
    static QImage decode(const std::string& base64, std::string& error);

signals:
    // The page to slide to.
    void pageChanged(int page);

private:
    void loadSavedImages();
    void scheduleTick();
    void tick();

    std::vector<Page> m_pages;
    int m_currentPage = 0;
    bool m_sliding = false;
};
