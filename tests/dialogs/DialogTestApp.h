#pragma once
// The QApplication of the test program: created before the first test and destroyed after the last,
// while Qt's own statics are still alive (GoogleTest's main does not create one).
#include <QApplication>
