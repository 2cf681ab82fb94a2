#pragma once

#include <QElapsedTimer>

#include <functional>

// The wall time the work takes, in milliseconds.
inline double Milliseconds(const std::function<void()>& work) {
    QElapsedTimer timer;
    timer.start();
    work();
    return static_cast<double>(timer.nsecsElapsed()) / 1e6;
}
