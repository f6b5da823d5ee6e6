#pragma once

#include <memory>

class MainWindow;
class VirovedAruzazApp;

// The application started in this process the way its main() starts it (names, the
// service stages, the root object, the main window), for a benchmark child. The
// QApplication must exist already.
class AppUnderBench {
public:
    AppUnderBench();
    ~AppUnderBench();
    AppUnderBench(const AppUnderBench&) = delete;
    AppUnderBench& operator=(const AppUnderBench&) = delete;

    VirovedAruzazApp& app() { return *m_app; }
    MainWindow& window() { return *m_window; }

private:
    std::unique_ptr<VirovedAruzazApp> m_app;
    MainWindow* m_window = nullptr;
};
