/*
 * Builds small sysfs-like folders and checks what VideoDriverInfoList reads from them. MakeCard
 * writes the files of one card, and a SysfsRoot points the list at the folder for as long as it
 * lives. Tests with cards write them before making the SysfsRoot, then ask for cards by index or
 * for the primary one.
 */
#include "archutils/VideoDriverInfo.h"
#include "TestSupport.h"

#include <gtest/gtest.h>
#include <unistd.h>

namespace
{
// A sysfs-like card: device/{vendor,device,boot_vga} and device/driver as a
// link named after the driver.
void MakeCard( const TestDir &dir, const std::string &sCard, const std::string &sDriver, const std::string &sVendor,
	const std::string &sDevice, const std::string &sBootVga )
{
	const std::string sDev = sCard + "/device/";
	dir.WriteFile( sDev + "vendor", sVendor + "\n" );
	dir.WriteFile( sDev + "device", sDevice + "\n" );
	if( !sBootVga.empty() )
		dir.WriteFile( sDev + "boot_vga", sBootVga + "\n" );
	if( !sDriver.empty() )
	{
		// Writing this file creates the driver's folder, so the link has something to point to.
		dir.WriteFile( "drivers/" + sDriver + "/bind", "" );
		ASSERT_EQ( symlink( dir.HostPath( "drivers/" + sDriver ).c_str(), dir.HostPath( sDev + "driver" ).c_str() ), 0 );
	}
}

// The destructor restores the usual path even when an ASSERT leaves the test early. Declared after
// the TestDir, it is destroyed before the folder is.
struct SysfsRoot
{
	explicit SysfsRoot( const std::string &sRoot ) { VideoDriverInfoList::SetSysfsRoot( sRoot ); }
	~SysfsRoot() { VideoDriverInfoList::SetSysfsRoot( "/sys/class/drm" ); }
};
}

TEST( VideoDriverInfo, ReadsTheCardsAndNamesTheBootCard )
{
	TestDir dir;
	MakeCard( dir, "card0", "i915", "0x8086", "0x9A49", "0" );
	MakeCard( dir, "card0-eDP-1", "", "", "", "" ); // a connector, no card
	MakeCard( dir, "card1", "", "0x1234", "0x1111", "0" ); // nothing bound: skipped
	MakeCard( dir, "card10", "amdgpu", "0x1002", "0x73bf", "1" );
	dir.WriteFile( "card10/device/modalias", "pci:v00001002d000073BF\n" );
	SysfsRoot root( dir.HostPath() );

	EXPECT_EQ( VideoDriverInfoList::GetPrimaryDisplayDeviceName(), "amdgpu 1002:73bf" );
	EXPECT_EQ( VideoDriverInfoList::GetPrimaryVideoName(), "amdgpu 1002:73bf" );

	VideoDriverInfo info;
	ASSERT_TRUE( VideoDriverInfoList::GetVideoDriverInfo( 0, info ) );
	// The IDs lose their 0x and become lower case: 0x9A49 reads as 9a49.
	EXPECT_EQ( info.sDriverDesc, "i915 8086:9a49" );
	EXPECT_EQ( info.sProviderName, "i915" );
	EXPECT_EQ( info.sMatchingDeviceId, "8086:9a49" );
	ASSERT_TRUE( VideoDriverInfoList::GetVideoDriverInfo( 1, info ) ); // card1 left the list
	EXPECT_EQ( info.sDriverDesc, "amdgpu 1002:73bf" );
	// This card has a modalias file, which is used as its ID; card0 has none and falls back to
	// vendor:device.
	EXPECT_EQ( info.sMatchingDeviceId, "pci:v00001002d000073BF" );
	EXPECT_FALSE( VideoDriverInfoList::GetVideoDriverInfo( 2, info ) );
	EXPECT_FALSE( VideoDriverInfoList::GetVideoDriverInfo( -1, info ) );
}

TEST( VideoDriverInfo, WithoutABootCardTheFirstIsNamedWithAWarning )
{
	TestDir dir;
	MakeCard( dir, "card0", "virtio_gpu", "0x1af4", "0x1050", "" );
	SysfsRoot root( dir.HostPath() );
	LogCapture log;
	// Without a boot_vga file no card counts as the boot card, so this name is empty and the next
	// call falls back to the first card.
	EXPECT_EQ( VideoDriverInfoList::GetPrimaryDisplayDeviceName(), "" );
	EXPECT_EQ( VideoDriverInfoList::GetPrimaryVideoName(), "virtio_gpu 1af4:1050" );
	EXPECT_TRUE( log.Has( "GetPrimaryVideoName failed; renderer selection may be wrong" ) );
}

TEST( VideoDriverInfo, NoCardsAtAll )
{
	for( const bool bFolderExists: { true, false } )
	{
		TestDir dir;
		// The second pass expects the error to be logged again, so setting the root has to drop
		// the list read before.
		SysfsRoot root( bFolderExists ? dir.HostPath() : dir.HostPath( "absent" ) );
		LogCapture log;
		EXPECT_EQ( VideoDriverInfoList::GetPrimaryVideoName(), "(ERROR DETECTING VIDEO DRIVER)" );
		VideoDriverInfo info;
		EXPECT_FALSE( VideoDriverInfoList::GetVideoDriverInfo( 0, info ) );
		EXPECT_EQ( log.Count( "GetVideoDriverInfo error: no cards found!" ), 1 ); // the list is read once
	}
}
