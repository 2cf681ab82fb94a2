#pragma once

#include <QString>
#include <QStringList>

#include <vector>

class QUrl;

namespace quintarel::ui {

// Hands links to the desktop's default handler and starts other programs, never through a shell,
// so no text can become a command. A test can have the requests recorded instead.
class ExternalLinks {
public:
    struct Request {
        QString target; // the link, or the program
        QStringList arguments;
        QString folder;
    };

    static void openUrl(const QUrl& url);
    static void startDetached(const QString& program, const QStringList& arguments, const QString& folder);

    // Test seam: record requests instead of carrying them out.
    static void recordInstead(bool record);
    static std::vector<Request> takeRecorded();
};

} // namespace quintarel::ui
