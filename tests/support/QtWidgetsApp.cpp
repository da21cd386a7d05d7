// Widget tests need a QApplication (offscreen under CTest); it also runs the timers and the
// message machinery that the windows use while they wait.
#include <QApplication>

#include <gtest/gtest.h>

namespace {

class QtWidgetsEnvironment : public ::testing::Environment {
public:
    void SetUp() override
    {
        static int argc = 1;
        static char name[] = "lumiveil_widget_tests";
        static char* argv[] = { name, nullptr };
        m_app = new QApplication(argc, argv);
    }
    void TearDown() override
    {
        delete m_app;
        m_app = nullptr;
    }

private:
    QApplication* m_app = nullptr;
};

[[maybe_unused]] ::testing::Environment* const g_qt = ::testing::AddGlobalTestEnvironment(new QtWidgetsEnvironment);

} // namespace
