#pragma once

#include "ProcessSetup.h"

#include <QApplication>
#include <QCoreApplication>
#include <QGuiApplication>
#include <memory>

// The process a benchmark measures in, set up as the program's main sets it up: freed memory
// kept, the time zone read once before any thread, the program's locale; for window benchmarks
// an offscreen QGuiApplication or QApplication. Hold it for the whole main.
class BenchProcess {
public:
    enum class Kind { Core, Gui, Widgets };

    BenchProcess(int &argc, char **argv, Kind kind = Kind::Core)
    {
        ProcessSetup::beforeApplication();
        if (kind != Kind::Core)
            qputenv("QT_QPA_PLATFORM", "offscreen");
        if (kind == Kind::Widgets) {
            m_app = std::make_unique<QApplication>(argc, argv);
        } else if (kind == Kind::Gui) {
            m_app = std::make_unique<QGuiApplication>(argc, argv);
        } else {
            m_app = std::make_unique<QCoreApplication>(argc, argv);
        }
        ProcessSetup::withApplication(QCoreApplication::applicationDirPath());
    }

private:
    std::unique_ptr<QCoreApplication> m_app;
};
