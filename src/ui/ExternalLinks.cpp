/*
 * Passes links and program starts on to Qt or, while recording, appends them to a list that
 * takeRecorded hands over and empties. Flag and list are shared by all callers, without a lock.
 */
#include "ui/ExternalLinks.h"

#include <QDesktopServices>
#include <QProcess>
#include <QUrl>

namespace quintarel::ui {
namespace {

bool recording = false;
std::vector<ExternalLinks::Request> recorded;

} // namespace

void ExternalLinks::openUrl(const QUrl& url) {
    if (recording)
        recorded.push_back({url.toString(), {}, {}});
    else
        QDesktopServices::openUrl(url);
}

void ExternalLinks::startDetached(const QString& program, const QStringList& arguments, const QString& folder) {
    if (recording)
        recorded.push_back({program, arguments, folder});
    else
        QProcess::startDetached(program, arguments, folder);
}

void ExternalLinks::recordInstead(bool record) {
    // Switching either way keeps the requests already recorded.
    recording = record;
}

std::vector<ExternalLinks::Request> ExternalLinks::takeRecorded() {
    return std::exchange(recorded, {});
}

} // namespace quintarel::ui
