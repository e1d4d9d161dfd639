#pragma once

#include <QSize>
#include <QUrl>
#include <QWidget>

#include <optional>

class MediaPlayerHost;
class QLabel;
class QSlider;
class QToolButton;
class VideoPicture;

// Audio and video: the picture (kept in proportion) above a control bar with play/pause, the position,
// the time and the full-screen toggle. Sound alone shows the bar only. Playback starts only when the
// user asks. Below 335 pixels of width the bar drops its position slider (the minimal style); from 335
// on it shows everything (the inline style). Full screen takes the picture and the bar together: the
// button, the F key or a double click on the picture toggle it, Escape leaves it. The player itself lives
// on the media thread (media_player_host.h): the viewer shows what it hears from it.
class MediaViewer : public QWidget {
    Q_OBJECT
public:
    static constexpr int kInlineControlsWidth = 335;

    explicit MediaViewer(QWidget* parent = nullptr);
    ~MediaViewer() override;

    void setSource(const QString& strPath);
    QUrl source() const { return m_source; }
    bool isInlineStyle() const;
    // As the player last said.
    bool isPlaying() const { return m_playing; }
    MediaPlayerHost* playerHost() const { return m_host; }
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
    void showPicture(bool hasVideo);

    MediaPlayerHost* m_host;
    QUrl m_source;
    bool m_playing = false;
    qint64 m_durationMs = 0;
    VideoPicture* m_video;
    QWidget* m_bar;
    QToolButton* m_play;
    QSlider* m_slider;
    QLabel* m_time;
    QToolButton* m_fullScreen;
    QWidget* m_filler;
    bool m_isFullScreen = false;
};
