// Which read-only places count as an installer, read from a block folder laid out as the
// kernel's.
#include "ApplicationFolder.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gmock/gmock.h>

using namespace Qt::StringLiterals;

namespace {

class ApplicationFolderTest : public testing::Test
{
protected:
    /// A disk with its flags and its partitions, listed in the block folder as the kernel does.
    void addDisk(const QString &name, const QByteArray &removable, const QByteArray &scsiType,
                 const QStringList &partitions = {})
    {
        const QString disk = root.filePath(u"devices/"_s + name);
        QDir().mkpath(disk + u"/device"_s);
        write(disk + u"/removable"_s, removable);
        write(disk + u"/device/type"_s, scsiType);
        QFile::link(disk, block() + u'/' + name);
        for (const QString &partition : partitions) {
            QDir().mkpath(disk + u'/' + partition);
            write(disk + u'/' + partition + u"/partition"_s, "1");
            QFile::link(disk + u'/' + partition, block() + u'/' + partition);
        }
    }
    [[nodiscard]] QString block() const { return root.filePath(u"class/block"_s); }

    static void write(const QString &path, const QByteArray &content)
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(content + '\n');
    }

    QTemporaryDir root;
};

TEST_F(ApplicationFolderTest, OnlyRemovableOrOpticalMediaAreInstallers)
{
    QDir().mkpath(block());
    addDisk(u"sda"_s, "0", "0", {u"sda1"_s, u"sda2"_s});
    addDisk(u"sdb"_s, "1", "0", {u"sdb1"_s});
    addDisk(u"sr0"_s, "1", "5");
    addDisk(u"sr1"_s, "0", "5");
    addDisk(u"loop3"_s, "0", "0");
    addDisk(u"nvme0n1"_s, "0", "0", {u"nvme0n1p2"_s});
    struct Case
    {
        QString device;
        QByteArray fileSystem;
        bool installer;
    };
    const Case cases[] = {
        {u"sdb1"_s, "vfat", true}, // a USB stick's partition
        {u"sdb"_s, "exfat", true}, // a USB stick without partitions
        {u"sr0"_s, "udf", true}, // a DVD
        {u"sr1"_s, "ext4", true}, // an optical drive that does not call itself removable
        {u"loop3"_s, "iso9660", true}, // a disc image
        {u"loop3"_s, "squashfs", false}, // a read-only image the application runs from
        {u"sda2"_s, "ext4", false}, // a system folder on the fixed disk
        {u"nvme0n1p2"_s, "btrfs", false}, // the same on an NVMe disk
        {u"dm-0"_s, "ext4", false}, // a device the block folder does not list
    };
    for (const Case &testCase : cases) {
        SCOPED_TRACE(testCase.device.toStdString() + " " + testCase.fileSystem.toStdString());
        EXPECT_EQ(ApplicationFolder::isInstallerDevice(testCase.device, testCase.fileSystem, block()),
                  testCase.installer);
    }
}

TEST_F(ApplicationFolderTest, AWritableOrVirtualPlaceIsNoInstaller)
{
    EXPECT_FALSE(ApplicationFolder::isOnInstaller(root.path()));
    // /proc is read-only for files but no device: like an AppImage's FUSE mount.
    EXPECT_FALSE(ApplicationFolder::isOnInstaller(u"/proc/self"_s));
}

} // namespace
