#pragma once

#include <QCoro/QCoroTask>
#include <QWidget>

class AppButton;
class ImageUploadWidgetState;
class QGridLayout;
class QLabel;

// "Image Upload": the saved images in a grid of three a row, "Upload Images"
// and, while there are images, "Clear Images".
class ImageUploadWidget : public QWidget {
    Q_OBJECT
public:
    explicit ImageUploadWidget(QWidget* parent = nullptr);

    ImageUploadWidgetState* state() const { return m_state; }
    // The cells drawn in the grid.
    int shownImages() const { return m_shown; }

signals:
    // The grid was drawn anew.
    void imagesShown();
    // An upload ran to its end, whatever its outcome.
    void uploadFinished();

private:
    void _displayImages();
    QCoro::Task<void> _pickImages();

    ImageUploadWidgetState* m_state;
    QWidget* m_grid;
    QGridLayout* m_gridLayout;
    QLabel* m_empty;
    AppButton* m_clear;
    int m_shown = 0;
};
