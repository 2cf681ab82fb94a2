#pragma once

#include <QObject>
#include <QString>
#include <QStringList>

class QLocalServer;

namespace quintarel {

// Hands `paths` to the program listening at `socket` (a later start's files go to the running
// window); true once it has taken them. False when none listens or it does not answer in time.
bool HandToRunningInstance(const QString& socket, const QStringList& paths);

// The running window's end of the socket: what later starts hand over arrives as a signal.
class InstanceServer : public QObject {
    Q_OBJECT
public:
    explicit InstanceServer(QObject* parent = nullptr);

    // Listens at `socket`, its folder made first when missing (and kept to the user); a socket left
    // by a run that ended without closing it is replaced. False when the folder is not the user's
    // alone, or another start listens there already: this one then runs on its own.
    bool listen(const QString& socket);

signals:
    // A later start handed these paths over (none when it named no file).
    void handedOver(const QStringList& paths);

private:
    void takeConnection();

    QLocalServer* server_;
};

} // namespace quintarel
