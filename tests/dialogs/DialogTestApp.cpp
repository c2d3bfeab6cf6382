/*
 * Hooks a QApplication into GoogleTest through a global environment, which static initialisation
 * registers before main runs the tests.
 */
#include "DialogTestApp.h"

#include <gtest/gtest.h>

namespace {
class CQtEnvironment : public ::testing::Environment {
public:
    void SetUp() override { m_pApp = new QApplication(m_argc, m_argv); }
    void TearDown() override
    {
        delete m_pApp;
        m_pApp = nullptr;
    }

private:
    // QApplication keeps using argc and argv, so they are members that outlive it.
    int m_argc = 1;
    char m_name[22] = "corvala_dialogs_tests";
    char* m_argv[2] = {m_name, nullptr};
    QApplication* m_pApp = nullptr;
};

// GoogleTest takes ownership of the environment and deletes it.
[[maybe_unused]] ::testing::Environment* const g_pQtEnvironment =
    ::testing::AddGlobalTestEnvironment(new CQtEnvironment);
} // namespace
