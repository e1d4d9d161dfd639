#pragma once

#include <QSize>
#include <QWidget>

#include <optional>

class QAudioOutput;
class QLabel;
class QMediaPlayer;
class QSlider;
class QToolButton;
class QVideoWidget;

// Audio and video: the picture (kept in proportion) above a control bar with play/pause, the position
// and the time. Playback starts only when the user asks. Below 335 pixels of width the bar drops its
// position slider (the minimal style); from 335 on it shows everything (the inline style).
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

signals:
    // Once the medium is loaded (or failed to load): its length in seconds (NaN when unknown) and the
    // size of its picture (none for sound only).
    void mediaInfoReady(double durationSeconds, std::optional<QSize> pictureSize);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void applyControlsStyle();
    void showPosition(qint64 positionMs);
    void reportInfo();

    QMediaPlayer* m_player;
    QAudioOutput* m_audio;
    QVideoWidget* m_video;
    QWidget* m_bar;
    QToolButton* m_play;
    QSlider* m_slider;
    QLabel* m_time;
    bool m_reported = false;
};
