#pragma once

#include <QSize>
#include <QWidget>

#include <optional>

class QAudioOutput;
class QLabel;
class QMediaPlayer;
class QSlider;
class QToolButton;
class VideoPicture;

// Audio and video: the picture (kept in proportion) above a control bar with play/pause, the position,
// the time and the full-screen toggle. Sound alone shows the bar only. Playback starts only when the
// user asks. Below 335 pixels of width the bar drops its position slider (the minimal style); from 335
// on it shows everything (the inline style). Full screen takes the picture and the bar together: the
// button, the F key or a double click on the picture toggle it, Escape leaves it.
class MediaViewer : public QWidget {
    Q_OBJECT
public:
    static constexpr int kInlineControlsWidth = 335;

    explicit MediaViewer(QWidget* parent = nullptr);
    ~MediaViewer() override;

    void setSource(const QString& strPath);
    // Seeks to the start and pauses.
    void stop();
    bool isInlineStyle() const;
    QMediaPlayer* player() const { return m_player; }
    QToolButton* playButton() const { return m_play; }
    QToolButton* fullScreenButton() const { return m_fullScreen; }
    VideoPicture* videoPicture() const { return m_video; }
    // Whether the picture area is shown (false for sound alone, and until the medium has loaded).
    bool showsPicture() const;
    void setFullScreenView(bool fullScreen);
    bool isFullScreenView() const { return m_isFullScreen; }

signals:
    // Once the medium is loaded (or failed to load): its length in seconds (NaN when unknown) and the
    // size of its picture as shown (none for sound only, or while unknown); again when the picture's
    // size becomes known or changes later.
    void mediaInfoReady(double durationSeconds, std::optional<QSize> pictureSize);

protected:
    void resizeEvent(QResizeEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void applyControlsStyle();
    void showPosition(qint64 positionMs);
    void reportInfo();
    void refreshInfo();
    double durationSeconds() const;
    std::optional<QSize> pictureSize() const;
    void showPicture(bool hasVideo);

    QMediaPlayer* m_player;
    QAudioOutput* m_audio;
    VideoPicture* m_video;
    QWidget* m_bar;
    QToolButton* m_play;
    QSlider* m_slider;
    QLabel* m_time;
    QToolButton* m_fullScreen;
    QWidget* m_filler;
    bool m_reported = false;
    std::optional<QSize> m_reportedPicture;
    bool m_isFullScreen = false;
};
