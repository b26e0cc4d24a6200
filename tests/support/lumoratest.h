#ifndef LUMORATEST_H
#define LUMORATEST_H

#include "app/application.h"
#include "testenvironment.h"

#include <QApplication>
#include <QtTest>

// Test entry point: fresh HOME and working directory first, then the application and the resources.
#define LUMORA_TEST_MAIN(TestObject)                                                               \
    int main(int argc, char** argv)                                                                \
    {                                                                                              \
        TestEnvironment environment;                                                               \
        initLumoraResources();                                                                     \
        QApplication app(argc, argv);                                                              \
        app.setAttribute(Qt::AA_Use96Dpi, true);                                                   \
        TestObject tc;                                                                             \
        return QTest::qExec(&tc, argc, argv);                                                      \
    }

#endif
