#pragma once

#include <QObject>
#include <QPointer>
#include <QUrl>

#include <functional>
#include <optional>

class QNetworkAccessManager;
class QWidget;

// "Check for updates": reads a small version feed over HTTPS and, when it names a newer version,
// offers to open the release page in the browser. Nothing is downloaded or run.
//
// The feed is a JSON object: {"version": "1.2.0", "releasePage": "https://…"}.
enum class UpdateOutcome { NoFeed, FeedNotHttps, Failed, BadFeed, UpToDate, Newer };

struct UpdateCheckResult {
    UpdateOutcome outcome = UpdateOutcome::NoFeed;
    QString latestVersion;
    QUrl releasePage;
};

// The feed's address as the settings name it: entry "feedURL" of the group "UpdateConfig"; empty
// when none is set. GUI thread.
QString updateFeedAddress();

// Compares dotted version numbers part by part ("1.10" is newer than "1.9"); missing parts count as 0.
int compareVersions(const QString& a, const QString& b);
// Reads a downloaded feed against the running version.
UpdateCheckResult evaluateUpdateFeed(const QByteArray& body, const QString& currentVersion);

class UpdateChecker : public QObject {
    Q_OBJECT
public:
    // Fetches the feed and calls back on the GUI thread with the body, or nothing on failure.
    using Fetcher = std::function<void(const QUrl& url, std::function<void(std::optional<QByteArray>)> done)>;
    using UrlOpener = std::function<bool(const QUrl& url)>;

    explicit UpdateChecker(QWidget* window, QObject* parent = nullptr);

    void setFetcher(Fetcher fetcher) { m_fetcher = std::move(fetcher); }
    void setUrlOpener(UrlOpener opener) { m_opener = std::move(opener); }

    // Checks the feed at the address (empty: no feed configured) and tells the user the outcome.
    void check(const QString& feedAddress);

signals:
    void checked(const UpdateCheckResult& result);

private:
    void report(const UpdateCheckResult& result);

    QPointer<QWidget> m_window;
    Fetcher m_fetcher;
    UrlOpener m_opener;
    QNetworkAccessManager* m_network = nullptr;
};
