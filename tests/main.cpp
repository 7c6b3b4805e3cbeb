#include <QCoreApplication>
#include <gmock/gmock.h>

// The engine's objects expect a Qt application and its event loop.
int main(int argc, char **argv)
{
    QCoreApplication application(argc, argv);
    testing::InitGoogleMock(&argc, argv);
    return RUN_ALL_TESTS();
}
