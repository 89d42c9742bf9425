/*
 * Runs the Linux memory card driver against a made-up machine, so that disks, mounts and udev
 * records can be set up and changed at will. The fixture writes a small sysfs tree and a mountinfo
 * file into a temporary directory and hands the driver an LinuxCardSystem whose paths and
 * callbacks lead back to the fixture. What the mount callback writes to mountinfo is what the
 * driver reads next, which closes the loop between mounting and detecting. The parsers under the
 * driver are checked on plain strings, and one last case, which needs root, mounts a real loop
 * device.
 */
#include "core/global.h"
#include "arch/MemoryCard/MemoryCardDriverThreaded_Linux.h"
#include "arch/MemoryCard/LinuxBlockDevices.h"
#include "TestSupport.h"

#include <gtest/gtest.h>
#include <sys/mount.h>
#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;
using namespace LinuxBlockDevices;

namespace
{
// A driver whose scan can be called from the test.
class Driver: public MemoryCardDriverThreaded_Linux
{
public:
	using MemoryCardDriverThreaded_Linux::MemoryCardDriverThreaded_Linux;
	using MemoryCardDriverThreaded_Linux::DevicesMayHaveChanged;
	using MemoryCardDriverThreaded_Linux::WriteTest;
};

// The callbacks made by System() keep a pointer to this fixture, so a driver built from them must
// not outlive it. Tests steer a driver that already exists by changing m_Udev, mountinfo or the
// sysfs links between its calls.
struct MemoryCardDriverLinuxTest: testing::Test
{
	LogCapture m_Log;
	TestDir m_Dir;
	std::vector<std::string> m_asMounts;
	std::map<CStdString, std::map<CStdString, CStdString>> m_Udev;

	void Write( const std::string &sRel, const std::string &s ) { m_Dir.WriteFile( sRel, s + "\n" ); }
	// A disk under a USB device (sUsb: "1-1.4") or an internal one.
	void AddDisk( const std::string &sName, const std::string &sSize, const std::string &sUsb, const std::string &sSerial, const std::string &sDev = "8:16" )
	{
		// An internal disk has no USB directory anywhere in its path, and AddDisk also marks it as
		// not removable.
		std::string sDir = "sys/devices/pci0000:00/ata1/host0/block/" + sName;
		if( !sUsb.empty() )
		{
			const std::string sUsbDir = "sys/devices/pci0000:00/usb1/" + sUsb;
			Write( sUsbDir + "/busnum", "1" );
			// The part behind the dash is the path of ports: "1-1.4" gives "1.4", and "2-1" gives
			// "1".
			Write( sUsbDir + "/devpath", sUsb.substr( sUsb.find( '-' ) + 1 ) );
			if( !sSerial.empty() )
				Write( sUsbDir + "/serial", sSerial );
			// The disk lies below the directory that holds busnum, devpath and serial, so its real
			// path leads through the USB device it belongs to.
			sDir = sUsbDir + "/" + sUsb + ":1.0/host6/target6:0:0/block/" + sName;
		}
		Write( sDir + "/size", sSize );
		Write( sDir + "/removable", sUsb.empty() ? "0" : "1" );
		Write( sDir + "/dev", sDev );
		fs::create_directories( m_Dir.HostPath( "sys/block" ) );
		// As in the real sysfs, the entry in sys/block is a link to the device directory. Creating
		// it throws if it exists, so a name can be added once per test; removing the link plays a
		// disk being pulled.
		fs::create_directory_symlink( m_Dir.HostPath( sDir ), m_Dir.HostPath( "sys/block/" + sName ) );
	}
	LinuxCardSystem System()
	{
		LinuxCardSystem sys;
		sys.m_sSysfsRoot = m_Dir.HostPath( "sys" ) + "/";
		sys.m_sMountInfoPath = m_Dir.HostPath( "mountinfo" );
		sys.m_sFstabPath = m_Dir.HostPath( "fstab" );
		sys.m_sCardMountRoot = m_Dir.HostPath( "cards" ) + "/";
		// Looked up at the time of the call, so a test may fill m_Udev after the driver is built.
		// An unknown disk gets an empty set of properties.
		sys.m_UdevProperties = [this]( const CStdString &s ) { return m_Udev[s]; };
		sys.m_CanMount = [] { return true; };
		// Records the call and shows it in the fake mountinfo, as the kernel would.
		sys.m_Mount = [this]( const CStdString &sSrc, const CStdString &sTarget, const CStdString &sType, unsigned long iFlags, const CStdString &sData ) {
			// Recorded before the type is judged, so refused attempts are in the list too.
			m_asMounts.push_back( "mount " + sSrc + " " + sTarget + " " + sType + " " + std::to_string( iFlags ) + " " + sData );
			// Refusing other types makes the driver work through its list of file systems until it
			// comes to ext4.
			if( sType != "ext4" )
				return -1;
			// The device number is fixed at 8:16, the default of AddDisk; a disk added with
			// another number would not agree with this line.
			std::ofstream( m_Dir.HostPath( "mountinfo" ), std::ios::app ) << "40 1 8:16 / " << sTarget << " rw - ext4 " << sSrc << " rw\n";
			return 0;
		};
		sys.m_Unmount = [this]( const CStdString &sTarget, int iFlags ) {
			m_asMounts.push_back( "umount " + sTarget + " " + std::to_string( iFlags ) );
			// Empties the whole table, which is enough while a test has one card mounted at a
			// time.
			m_Dir.WriteFile( "mountinfo", "" );
			return 0;
		};
		return sys;
	}
};

TEST_F( MemoryCardDriverLinuxTest, ListsOnlyCardsInUsbOrRemovableDisks )
{
	AddDisk( "sda", "500118192", "", "" );
	AddDisk( "sdb", "7987200", "1-1.4", "ABC" );
	AddDisk( "sdc", "0", "1-1.5", "EMPTY" ); // a reader with no card in it
	m_Dir.WriteFile( "mountinfo", "" );
	Driver drv( System() );
	std::vector<UsbStorageDevice> a;
	drv.ListDevices( a );
	ASSERT_EQ( a.size(), 1u );
	const UsbStorageDevice &d = a[0];
	EXPECT_EQ( d.iBus, 1 );
	EXPECT_EQ( d.iPort, 4 );
	EXPECT_EQ( d.iLevel, 2 );
	EXPECT_EQ( d.sSerial, "ABC" );
	EXPECT_EQ( d.sDevice, "/dev/sdb" );
	EXPECT_EQ( d.sOsMountDir, m_Dir.HostPath( "cards/sdb/" ) );
	// The size in sysfs counts sectors of 512 bytes, 2048 to a megabyte: 7987200 / 2048 = 3900.
	EXPECT_EQ( d.iVolumeSizeMB, 3900 );
	EXPECT_EQ( d.sVolumeLabel, "" ); // no udev record

	// Nothing changed, then a mount appears.
	EXPECT_FALSE( drv.DevicesMayHaveChanged() );
	// mountinfo writes a space as octal \040, while the udev label below writes it as hexadecimal
	// \x20; the two need different decoders.
	m_Dir.WriteFile( "mountinfo", "36 1 8:16 / /media/u/MY\\040CARD rw,nosuid - vfat /dev/sdb rw\n" );
	EXPECT_TRUE( drv.DevicesMayHaveChanged() );
	m_Udev["sdb"] = { { "ID_FS_LABEL_ENC", "MY\\x20CARD" }, { "ID_FS_UUID", "12AB-34CD" }, { "ID_FS_TYPE", "vfat" } };
	a.clear();
	drv.ListDevices( a );
	ASSERT_EQ( a.size(), 1u );
	// Where the system has mounted the card itself, that place replaces the directory under the
	// card mount root.
	EXPECT_EQ( a[0].sOsMountDir, "/media/u/MY CARD/" );
	EXPECT_EQ( a[0].sVolumeLabel, "MY CARD" );
	EXPECT_EQ( a[0].sFsUuid, "12AB-34CD" );
	EXPECT_EQ( a[0].sFsType, "vfat" );
}

TEST_F( MemoryCardDriverLinuxTest, Readers )
{
	// The second line has two optional fields before the dash and the first has one, so type and
	// source must be found from the dash and not by a fixed column. The third line has too few
	// fields and gives no entry.
	const std::vector<MountEntry> a = ParseMountInfo(
		"22 1 8:1 / / rw,relatime shared:1 - ext4 /dev/sda1 rw\n"
		"36 22 8:17 / /media/u/MY\\040CARD\\011x rw master:2 opt:3 - vfat /dev/sdb\\0401 rw\n"
		"short line\n" );
	ASSERT_EQ( a.size(), 2u );
	EXPECT_EQ( a[1].sDev, "8:17" );
	EXPECT_EQ( a[1].sMountPoint, "/media/u/MY CARD\tx" );
	EXPECT_EQ( a[1].sFsType, "vfat" );
	EXPECT_EQ( a[1].sSource, "/dev/sdb 1" );

	// Three octal digits are needed: "\04" is too short and 9 is no octal digit, so both stay as
	// written. \134 is 64 + 24 + 4 = 92, the backslash itself.
	struct { const char *szIn, *szOut; } aUnescape[] = { { "a\\040b", "a b" }, { "\\04", "\\04" }, { "\\999", "\\999" }, { "x\\134y", "x\\y" } };
	for( const auto &c: aUnescape )
		EXPECT_EQ( UnescapeOctal( c.szIn ), c.szOut );
	EXPECT_EQ( DecodeUdevEncoded( "A\\x20B\\x2" ), "A B\\x2" );

	int iPort, iLevel;
	// The port is the last number and the level is how many numbers there are: "1.4" is port 4 on
	// level 2. An empty part, as in "1..4", is refused.
	EXPECT_TRUE( ParseUsbDevPath( "1.4", iPort, iLevel ) );
	EXPECT_EQ( iPort, 4 );
	EXPECT_EQ( iLevel, 2 );
	EXPECT_TRUE( ParseUsbDevPath( "3", iPort, iLevel ) );
	EXPECT_EQ( iLevel, 1 );
	EXPECT_FALSE( ParseUsbDevPath( "1..4", iPort, iLevel ) );
	EXPECT_FALSE( ParseUsbDevPath( "", iPort, iLevel ) );

	const std::vector<FstabEntry> f = ParseFstab( "# comment\nUUID=12AB /mnt/card\\040one vfat noauto,user,utf8 0 0\n\n" );
	ASSERT_EQ( f.size(), 1u );
	EXPECT_EQ( f[0].sMountPoint, "/mnt/card one" );
	EXPECT_EQ( f[0].sOptions, "noauto,user,utf8" );
}

TEST_F( MemoryCardDriverLinuxTest, MountsTestsAndUnmountsACardItMounted )
{
	AddDisk( "sdb", "7987200", "1-1.4", "ABC" );
	m_Dir.WriteFile( "mountinfo", "" );
	Driver drv( System() );
	std::vector<UsbStorageDevice> a;
	drv.ListDevices( a );
	ASSERT_EQ( a.size(), 1u );
	UsbStorageDevice d = a[0];
	ASSERT_TRUE( drv.Mount( &d ) );
	const std::string sTarget = m_Dir.HostPath( "cards/sdb" );
	const std::string sFlags = std::to_string( MS_NOSUID | MS_NODEV | MS_NOEXEC );
	// The order of the attempts is part of the check. vfat and exfat get uid and gid options that
	// give the files to the current user; ext4 gets no options, so its record ends in a space.
	EXPECT_EQ( m_asMounts, (std::vector<std::string>{
		"mount /dev/sdb " + sTarget + " vfat " + sFlags + " uid=" + std::to_string( getuid() ) + ",gid=" + std::to_string( getgid() ),
		"mount /dev/sdb " + sTarget + " exfat " + sFlags + " uid=" + std::to_string( getuid() ) + ",gid=" + std::to_string( getgid() ),
		"mount /dev/sdb " + sTarget + " ext4 " + sFlags + " " }) );
	EXPECT_TRUE( fs::is_directory( sTarget ) );
	EXPECT_TRUE( drv.Mount( &d ) ); // mounted already: no new call
	EXPECT_EQ( m_asMounts.size(), 3u );
	EXPECT_TRUE( drv.WriteTest( &d ) );
	// The write test has to clean up whatever it wrote on the card.
	EXPECT_TRUE( fs::is_empty( sTarget ) );
	drv.Unmount( &d );
	EXPECT_EQ( m_asMounts.back(), "umount " + sTarget + " 0" );

	// Pulled before the unmount: detached.
	ASSERT_TRUE( drv.Mount( &d ) );
	// Takes away the link in sys/block but leaves the mountinfo entry, so the driver sees a
	// mounted card whose disk is gone and detaches it instead of unmounting with flags 0.
	fs::remove( m_Dir.HostPath( "sys/block/sdb" ) );
	drv.Unmount( &d );
	EXPECT_EQ( m_asMounts.back(), "umount " + sTarget + " " + std::to_string( MNT_DETACH ) );

	// Without the right to mount: false.
	LinuxCardSystem sys = System();
	sys.m_CanMount = [] { return false; };
	Driver noRights( sys );
	// An unchanged count shows that the mount callback was not even tried.
	const size_t iCalls = m_asMounts.size();
	EXPECT_FALSE( noRights.Mount( &d ) );
	EXPECT_EQ( m_asMounts.size(), iCalls );
}

// Error output is merged in so that a skip message can show it, and trailing newlines are cut so
// that the answer can be used as a path.
std::string Shell( const std::string &sCmd, int *piExit = nullptr )
{
	std::string s = RunCommand( sCmd + " 2>&1", piExit );
	while( !s.empty() && s.back() == '\n' )
		s.pop_back();
	return s;
}

// Real mount(2) on a loop image the test makes, named a USB disk by a fake sysfs.
TEST_F( MemoryCardDriverLinuxTest, LoopImage )
{
	if( geteuid() != 0 )
		GTEST_SKIP() << "needs root to attach and mount a loop device";
	const std::string sImage = m_Dir.HostPath( "card.img" );
	int iExit = 0;
	Shell( "truncate -s 8M " + sImage + " && mkfs.ext2 -q -F " + sImage, &iExit );
	if( iExit != 0 )
		GTEST_SKIP() << "mkfs.ext2 failed";
	const std::string sLoop = Shell( "losetup --find --show " + sImage, &iExit );
	if( iExit != 0 || sLoop.compare( 0, 9, "/dev/loop" ) != 0 )
		GTEST_SKIP() << "losetup failed: " << sLoop;
	// Drops "/dev/": "/dev/loop0" becomes "loop0".
	const std::string sName = sLoop.substr( 5 );
	std::string sDev;
	{
		// The fake disk carries the loop device's real number, since here the kernel, not the
		// fixture, writes the mount table.
		std::ifstream f( "/sys/block/" + sName + "/dev" );
		std::getline( f, sDev );
	}
	// 16384 sectors of 512 bytes are the 8 MB of the image.
	AddDisk( sName, "16384", "2-1", "LOOP", sDev );

	// Not made by System(): the mount calls and the path of mountinfo keep their defaults, so they
	// reach the real kernel.
	LinuxCardSystem sys;
	sys.m_sSysfsRoot = m_Dir.HostPath( "sys" ) + "/";
	sys.m_sCardMountRoot = m_Dir.HostPath( "cards" ) + "/";
	sys.m_UdevProperties = []( const CStdString & ) { return std::map<CStdString, CStdString>(); };
	Driver drv( sys );
	std::vector<UsbStorageDevice> a;
	drv.ListDevices( a );
	ASSERT_EQ( a.size(), 1u );
	UsbStorageDevice d = a[0];
	const bool bMounted = drv.Mount( &d );
	if( !bMounted )
	{
		// The skip leaves the function, so the loop device has to be detached first.
		Shell( "losetup -d " + sLoop );
		GTEST_SKIP() << "the kernel would not mount the image: " << m_Log.Text();
	}
	EXPECT_NE( Shell( "cat /proc/self/mountinfo" ).find( m_Dir.HostPath( "cards/" + sName ) ), std::string::npos );
	EXPECT_TRUE( drv.WriteTest( &d ) );
	drv.Unmount( &d );
	EXPECT_EQ( Shell( "cat /proc/self/mountinfo" ).find( m_Dir.HostPath( "cards/" + sName ) ), std::string::npos );
	Shell( "losetup -d " + sLoop );
}
}
