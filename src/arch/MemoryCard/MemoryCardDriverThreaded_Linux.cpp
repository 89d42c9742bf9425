/*
 * Finds memory cards, mounts and unmounts them and tests whether they can be written. Each listing
 * stores a signature of the disks, preference folders and mounts; DevicesMayHaveChanged compares a
 * fresh one with it, so it keeps reporting a change until the next listing. GetUSBStorageDevices
 * settles a mount directory for each device, and Mount, Unmount and WriteTest all work from that
 * string. m_asEngineMounts links Mount to Unmount and the destructor: only directories in it are
 * ever unmounted.
 */
#include "core/global.h"
#include "arch/MemoryCard/MemoryCardDriverThreaded_Linux.h"
#include "arch/MemoryCard/LinuxBlockDevices.h"
#include "archutils/PlatformHelpers.h"
#include "config/Preference.h"
#include "core/RageLog.h"
#include "core/RageUtil.h"
#include "core/RandomGenerator.h"
#include <algorithm>
#include <cerrno>
#include <climits>
#include <cmath>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <fstream>
#include <libudev.h>
#include <sstream>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

using namespace LinuxBlockDevices;

namespace
{
CStdString ReadWholeFile( const CStdString &sPath )
{
	std::ifstream f( sPath.c_str() );
	std::stringstream ss;
	ss << f.rdbuf();
	return ss.str();
}

// Devices and m_asEngineMounts hold directories with a trailing slash, while mountinfo and the
// mount calls use none. This helper and the next convert between the two forms, and a comparison
// needs both sides in the same one.
CStdString WithSlash( CStdString s )
{
	if( s.empty() || s.back() != '/' )
		s += '/';
	return s;
}

CStdString WithoutSlash( CStdString s )
{
	// A lone "/" is kept, as it would otherwise become an empty path.
	while( s.size() > 1 && s.back() == '/' )
		s.pop_back();
	return s;
}

bool IsDir( const CStdString &sPath )
{
	struct stat st;
	return stat( sPath.c_str(), &st ) == 0 && S_ISDIR( st.st_mode );
}

std::vector<CStdString> ListDir( const CStdString &sDir )
{
	std::vector<CStdString> asOut;
	DIR *d = opendir( sDir.c_str() );
	if( d == nullptr )
		return asOut;
	while( dirent *e = readdir( d ) )
		if( e->d_name[0] != '.' )
			asOut.push_back( e->d_name );
	closedir( d );
	// readdir promises no order; sorting keeps the change signature equal while the folder is
	// unchanged.
	std::sort( asOut.begin(), asOut.end() );
	return asOut;
}

CStdString RealPath( const CStdString &sPath )
{
	char buf[PATH_MAX];
	return realpath( sPath.c_str(), buf ) ? CStdString( buf ) : CStdString();
}

std::map<CStdString, CStdString> UdevLookUp( const CStdString &sKernelName )
{
	std::map<CStdString, CStdString> mOut;
	struct udev *pUdev = udev_new();
	if( pUdev == nullptr )
		return mOut;
	if( struct udev_device *pDev = udev_device_new_from_subsystem_sysname( pUdev, "block", sKernelName.c_str() ) )
	{
		// The values belong to pDev, so they are copied into the map before it is released.
		for( const char *szKey: { "ID_FS_LABEL_ENC", "ID_FS_LABEL", "ID_FS_UUID", "ID_FS_TYPE" } )
			if( const char *szValue = udev_device_get_property_value( pDev, szKey ) )
				mOut[szKey] = szValue;
		udev_device_unref( pDev );
	}
	udev_unref( pUdev );
	return mOut;
}

bool HasSysAdmin()
{
	// CapEff is a hexadecimal mask; CAP_SYS_ADMIN is bit 21.
	std::ifstream f( "/proc/self/status" );
	std::string sLine;
	while( std::getline( f, sLine ) )
		if( sLine.compare( 0, 7, "CapEff:" ) == 0 )
			return (strtoull( sLine.c_str() + 7, nullptr, 16 ) >> 21) & 1;
	return false;
}

CStdString Prop( const std::map<CStdString, CStdString> &m, const char *szKey )
{
	const auto it = m.find( szKey );
	return it == m.end() ? CStdString() : it->second;
}

// The mount-point preferences of the card manager.
CStdString MountPointPreference( int p )
{
	IPreference *pPref = IPreference::GetPreferenceByName( ssprintf( "MemoryCardOsMountPointP%d", p + 1 ) );
	return pPref ? pPref->ToString() : CStdString();
}

// Option words of fstab that are flags or belong to mount(8), not the file system.
unsigned long FstabFlags( const CStdString &sOptions, CStdString &sData )
{
	// What is neither a flag nor a word to drop is left for the file system: "ro,noauto,umask=077"
	// returns MS_RDONLY and sets sData to "umask=077".
	unsigned long iFlags = 0;
	std::vector<CStdString> asOpts, asData;
	split( sOptions, ",", asOpts );
	for( const CStdString &s: asOpts )
	{
		if( s == "ro" ) iFlags |= MS_RDONLY;
		else if( s == "noatime" ) iFlags |= MS_NOATIME;
		else if( s == "sync" ) iFlags |= MS_SYNCHRONOUS;
		else if( s == "defaults" || s == "rw" || s == "noauto" || s == "auto" || s == "user" || s == "users" || s == "nofail" ||
			s == "exec" || s == "suid" || s == "dev" || s == "nouser" || s.Left( 2 ) == "x-" || s.Left( 8 ) == "comment=" )
			continue;
		else asData.push_back( s );
	}
	sData = JoinStrings( ",", asData );
	return iFlags;
}
}

LinuxCardSystem::LinuxCardSystem():
	m_sSysfsRoot( "/sys/" ), m_sDevRoot( "/dev/" ), m_sMountInfoPath( "/proc/self/mountinfo" ), m_sFstabPath( "/etc/fstab" ),
	m_sCardMountRoot( GetUserDataDir() + "MemoryCards/" ), m_UdevProperties( UdevLookUp ),
	m_Mount( []( const CStdString &sSource, const CStdString &sTarget, const CStdString &sType, unsigned long iFlags, const CStdString &sData ) {
		// Mount takes 0 as success and reads errno after a failure, so a replacement function has
		// to follow mount(2) in both.
		return mount( sSource.c_str(), sTarget.c_str(), sType.c_str(), iFlags, sData.empty() ? nullptr : sData.c_str() );
	} ),
	m_Unmount( []( const CStdString &sTarget, int iFlags ) { return umount2( sTarget.c_str(), iFlags ); } ),
	m_CanMount( HasSysAdmin )
{
}

MemoryCardDriverThreaded_Linux::MemoryCardDriverThreaded_Linux( const LinuxCardSystem &sys ):
	m_System( sys )
{
}

MemoryCardDriverThreaded_Linux::~MemoryCardDriverThreaded_Linux()
{
	// Never leave a card mounted behind the game's back.
	for( const CStdString &sDir: m_asEngineMounts )
		m_System.m_Unmount( WithoutSlash( sDir ), MNT_DETACH );
}

CStdString MemoryCardDriverThreaded_Linux::ReadChangeSignature() const
{
	// A card reader's slot stays listed while empty, so names alone would miss a card going in.
	// With the size included, "sdb=0;" turns into something like "sdb=15728640;".
	CStdString sSig;
	const CStdString sBlock = m_System.m_sSysfsRoot + "block/";
	for( const CStdString &sName: ListDir( sBlock ) )
		sSig += sName + "=" + ReadSysfsValue( sBlock + sName + "/size" ) + ";";
	for( int p = 0; p < 2; ++p )
	{
		// The preferences are read anew here, so editing one changes the signature just as
		// creating or removing its folder does.
		const CStdString sPref = MountPointPreference( p );
		sSig += sPref + (!sPref.empty() && IsDir( sPref ) ? "+;" : "-;");
	}
	return sSig + "\n" + ReadWholeFile( m_System.m_sMountInfoPath );
}

bool MemoryCardDriverThreaded_Linux::DevicesMayHaveChanged()
{
	return ReadChangeSignature() != m_sLastSignature;
}

bool MemoryCardDriverThreaded_Linux::IsMountPoint( const CStdString &sDir ) const
{
	const CStdString sWant = WithoutSlash( sDir );
	for( const MountEntry &e: ParseMountInfo( ReadWholeFile( m_System.m_sMountInfoPath ) ) )
		if( e.sMountPoint == sWant )
			return true;
	return false;
}

// Preference folders and removable disks off USB both leave iBus at its default, so the name is
// compared as well: a folder's device name is its own path.
bool MemoryCardDriverThreaded_Linux::IsStandIn( const UsbStorageDevice &d ) const
{
	return d.iBus == -1 && d.sDevice == WithoutSlash( d.sOsMountDir );
}

void MemoryCardDriverThreaded_Linux::GetUSBStorageDevices( std::vector<UsbStorageDevice> &vDevicesOut )
{
	if( LOG )
		LOG->Trace( "MemoryCardDriverThreaded_Linux::GetUSBStorageDevices" );
	// Taken before the reads below, so a change that happens during the listing still makes the
	// next comparison differ.
	m_sLastSignature = ReadChangeSignature();

	const std::vector<MountEntry> aMounts = ParseMountInfo( ReadWholeFile( m_System.m_sMountInfoPath ) );
	const std::vector<FstabEntry> aFstab = ParseFstab( ReadWholeFile( m_System.m_sFstabPath ) );
	const CStdString sBlock = m_System.m_sSysfsRoot + "block/";

	for( const CStdString &sDisk: ListDir( sBlock ) )
	{
		const CStdString sDiskDir = sBlock + sDisk + "/";
		// An empty reader slot reports a size of 0: no card in it.
		if( atoll( ReadSysfsValue( sDiskDir + "size" ).c_str() ) <= 0 )
			continue;

		// The USB device above the disk: the first folder up with a bus number.
		UsbStorageDevice d;
		bool bUsb = false;
		// Entries in "block/" are symbolic links into the device tree, so the link is resolved
		// before its parent folders mean anything. When that fails the path is empty and the walk
		// is skipped.
		CStdString sUp = RealPath( sDiskDir );
		while( !sUp.empty() && sUp != "/" )
		{
			// One folder is dropped per turn, also on the way to a "continue", so the walk ends at
			// the root. Folders of USB interfaces have no "busnum"; the device folder above them
			// does.
			sUp = sUp.substr( 0, sUp.rfind( '/' ) );
			if( sUp.empty() )
				break;
			const CStdString sBus = ReadSysfsValue( sUp + "/busnum" );
			int iPort, iLevel;
			if( sBus.empty() || !ParseUsbDevPath( ReadSysfsValue( sUp + "/devpath" ), iPort, iLevel ) )
				continue;
			bUsb = true;
			d.iBus = atoi( sBus.c_str() );
			d.iPort = iPort;
			d.iLevel = iLevel;
			const CStdString sSerial = ReadSysfsValue( sUp + "/serial" );
			d.sSerial = sSerial.empty() ? CStdString( "<none>" ) : sSerial;
			break;
		}
		// Fixed disks off USB drop out here, while a built-in card reader can still pass by its
		// "removable" flag.
		if( !bUsb && ReadSysfsValue( sDiskDir + "removable" ) != "1" )
			continue;

		// The first partition with a file system, else the whole disk.
		std::vector<CStdString> asParts;
		// Partition folders hold a "partition" file, which tells "sdb1" from neighbours such as
		// "queue".
		for( const CStdString &sEntry: ListDir( sDiskDir ) )
			if( !ReadSysfsValue( sDiskDir + sEntry + "/partition" ).empty() )
				asParts.push_back( sEntry );
		// ListDir sorts as text, which puts "sdb10" before "sdb2"; the partition number puts 2
		// before 10.
		std::sort( asParts.begin(), asParts.end(), [&]( const CStdString &a, const CStdString &b ) {
			return atoi( ReadSysfsValue( sDiskDir + a + "/partition" ).c_str() ) < atoi( ReadSysfsValue( sDiskDir + b + "/partition" ).c_str() );
		} );
		// The fallback when udev reports no file system on any partition: the lowest-numbered
		// partition, or the disk itself if it has none.
		CStdString sName = asParts.empty() ? sDisk : asParts[0];
		std::map<CStdString, CStdString> mProps = m_System.m_UdevProperties( sName );
		for( const CStdString &sPart: asParts )
		{
			std::map<CStdString, CStdString> m = m_System.m_UdevProperties( sPart );
			if( !Prop( m, "ID_FS_TYPE" ).empty() )
			{
				sName = sPart;
				mProps = m;
				break;
			}
		}
		const CStdString sNodeDir = sName == sDisk ? sDiskDir : sDiskDir + sName + "/";
		// A number pair such as "8:17" is what mountinfo lists too, so the match below holds
		// whatever name the mount used for its source.
		const CStdString sDev = ReadSysfsValue( sNodeDir + "dev" );

		d.sDevice = m_System.m_sDevRoot + sName;
		// udev replaces characters such as spaces in the plain label, while the encoded one keeps
		// them in a form that can be decoded, so it is preferred.
		const CStdString sLabelEnc = Prop( mProps, "ID_FS_LABEL_ENC" );
		d.sVolumeLabel = sLabelEnc.empty() ? Prop( mProps, "ID_FS_LABEL" ) : DecodeUdevEncoded( sLabelEnc );
		d.sFsUuid = Prop( mProps, "ID_FS_UUID" );
		d.sFsType = Prop( mProps, "ID_FS_TYPE" );

		// Where it is mounted, else where fstab puts it, else a folder of ours.
		for( const MountEntry &e: aMounts )
			if( !sDev.empty() && e.sDev == sDev )
			{
				d.sOsMountDir = WithSlash( e.sMountPoint );
				break;
			}
		// The first match fills sOsMountDir, which ends the loop; earlier fstab lines therefore
		// win. A device that is already mounted never enters it.
		for( size_t i = 0; d.sOsMountDir.empty() && i < aFstab.size(); ++i )
		{
			const FstabEntry &e = aFstab[i];
			if( e.sSource == d.sDevice || (!d.sFsUuid.empty() && e.sSource == "UUID=" + d.sFsUuid) ||
				(!d.sVolumeLabel.empty() && e.sSource == "LABEL=" + d.sVolumeLabel) )
				d.sOsMountDir = WithSlash( e.sMountPoint );
		}
		if( d.sOsMountDir.empty() )
			d.sOsMountDir = m_System.m_sCardMountRoot + sName + "/";

		// sysfs counts in units of 512 bytes whatever the disk's own block size: 15728640 of them
		// make 7680 MB.
		d.iVolumeSizeMB = (int) llround( atoll( ReadSysfsValue( sNodeDir + "size" ).c_str() ) * 512.0 / 1048576.0 );
		vDevicesOut.push_back( d );
	}

	// A folder a mount-point preference names is a card while it exists.
	for( int p = 0; p < 2; ++p )
	{
		const CStdString sPref = MountPointPreference( p );
		if( sPref.empty() || !IsDir( sPref ) )
			continue;
		UsbStorageDevice d;
		d.sOsMountDir = WithSlash( sPref );
		d.sDevice = WithoutSlash( sPref );
		if( std::find( vDevicesOut.begin(), vDevicesOut.end(), d ) != vDevicesOut.end() )
			continue;
		vDevicesOut.push_back( d );
	}

	// For a mounted card the file system's own size replaces the raw one. The mount check matters
	// because statvfs on a plain folder describes the file system around it, and a card not yet
	// mounted would show the size of the host's disk.
	for( UsbStorageDevice &d: vDevicesOut )
	{
		struct statvfs vfs;
		if( IsMountPoint( d.sOsMountDir ) && statvfs( d.sOsMountDir.c_str(), &vfs ) == 0 )
			d.iVolumeSizeMB = (int) llround( (double) vfs.f_blocks * vfs.f_frsize / 1048576.0 );
	}
}

bool MemoryCardDriverThreaded_Linux::Mount( UsbStorageDevice *pDevice )
{
	// A preference folder has nothing to mount; it is ready as long as it exists.
	if( IsStandIn( *pDevice ) )
		return IsDir( pDevice->sOsMountDir );
	// Success without an entry in m_asEngineMounts: this keeps Unmount from taking away a mount
	// that the desktop made.
	if( IsMountPoint( pDevice->sOsMountDir ) )
		return true;
	if( !m_System.m_CanMount() )
	{
		if( LOG )
			LOG->Trace( "Can't mount %s: mounting needs CAP_SYS_ADMIN", pDevice->sDevice.c_str() );
		return false;
	}

	const CStdString sTarget = WithoutSlash( pDevice->sOsMountDir );
	CreateHostDirectories( sTarget.c_str() );

	std::vector<CStdString> asTypes;
	CStdString sFstabOptions;
	// Type and options come from the same fstab line. A line of type "auto" is passed over,
	// options included, because mount(2) needs a real type name; udev's type is next, and a list
	// of common ones is tried last.
	for( const FstabEntry &e: ParseFstab( ReadWholeFile( m_System.m_sFstabPath ) ) )
		if( WithSlash( e.sMountPoint ) == pDevice->sOsMountDir && e.sFsType != "auto" && !e.sFsType.empty() )
		{
			asTypes.push_back( e.sFsType );
			sFstabOptions = e.sOptions;
			break;
		}
	if( asTypes.empty() && !pDevice->sFsType.empty() )
		asTypes.push_back( pDevice->sFsType );
	if( asTypes.empty() )
		asTypes = { "vfat", "exfat", "ext4", "ext2" };

	CStdString sExtra;
	// These three flags hold whatever fstab says, since FstabFlags drops words such as "exec" and
	// "suid" instead of turning them into an opposite.
	const unsigned long iFlags = MS_NOSUID | MS_NODEV | MS_NOEXEC | FstabFlags( sFstabOptions, sExtra );
	for( const CStdString &sType: asTypes )
	{
		// Each attempt starts again from the fstab options, so the uid and gid added for vfat
		// don't carry over to ext4. With "umask=077" and user 1000, vfat gets
		// "umask=077,uid=1000,gid=1000".
		CStdString sData = sExtra;
		// These file systems have no owners of their own: the engine's user
		// must be able to write the profile.
		if( sType == "vfat" || sType == "exfat" )
			sData += ssprintf( "%suid=%d,gid=%d", sData.empty() ? "" : ",", (int) getuid(), (int) getgid() );
		if( m_System.m_Mount( pDevice->sDevice, sTarget, sType, iFlags, sData ) == 0 )
		{
			m_asEngineMounts.insert( pDevice->sOsMountDir );
			if( LOG )
				LOG->Trace( "Mounted %s at %s (%s)", pDevice->sDevice.c_str(), sTarget.c_str(), sType.c_str() );
			return true;
		}
	}
	if( LOG )
		LOG->Trace( "Couldn't mount %s at %s: %s", pDevice->sDevice.c_str(), sTarget.c_str(), strerror( errno ) );
	return false;
}

void MemoryCardDriverThreaded_Linux::Unmount( UsbStorageDevice *pDevice )
{
	// syncfs writes out the whole file system that holds the descriptor, so opening the directory
	// is enough. This comes before the check on who made the mount, so the desktop's mounts are
	// flushed as well.
	const int iFD = open( pDevice->sOsMountDir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC );
	if( iFD == -1 || syncfs( iFD ) == -1 )
	{
		if( LOG )
			LOG->Warn( "Couldn't flush memory card device (%s): %s", pDevice->sDevice.c_str(), strerror( errno ) );
	}
	// An open descriptor would keep the mount busy and make the plain unmount below fail.
	if( iFD != -1 )
		close( iFD );

	if( !m_asEngineMounts.count( pDevice->sOsMountDir ) )
		return;
	// A card already pulled cannot be unmounted cleanly: let it go lazily.
	const CStdString sKernelName = Basename( pDevice->sDevice );
	bool bPresent = false;
	const CStdString sBlock = m_System.m_sSysfsRoot + "block/";
	// The kernel name may be a whole disk ("sdb") or a partition, which is a folder inside its
	// disk ("sdb/sdb1").
	for( const CStdString &sDisk: ListDir( sBlock ) )
		if( sDisk == sKernelName || IsDir( sBlock + sDisk + "/" + sKernelName ) )
			bPresent = true;
	if( m_System.m_Unmount( WithoutSlash( pDevice->sOsMountDir ), bPresent ? 0 : MNT_DETACH ) == -1 && LOG )
		LOG->Warn( "Couldn't unmount %s: %s", pDevice->sOsMountDir.c_str(), strerror( errno ) );
	m_asEngineMounts.erase( pDevice->sOsMountDir );
}

bool MemoryCardDriverThreaded_Linux::WriteTest( UsbStorageDevice *pDevice )
{
	for( int i = 0; i < 10; ++i )
	{
		const CStdString sFile = ssprintf( "%stmp%i", pDevice->sOsMountDir.c_str(), PickInt( 0, 100000 ) );
		// O_EXCL ensures that the file is new, so the unlink below can't remove one that was
		// already on the card.
		const int iFD = open( sFile.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600 );
		if( iFD != -1 )
		{
			close( iFD );
			unlink( sFile.c_str() );
			return true;
		}
		// Saved at once, because logging may overwrite errno before it is tested.
		const int iErr = errno;
		if( LOG )
			LOG->Warn( "Couldn't write to %s: %s", pDevice->sOsMountDir.c_str(), strerror( iErr ) );
		// Only a name that is already taken is worth another draw; a read-only or missing
		// directory would fail the same way again.
		if( iErr != EEXIST )
			break;
	}
	pDevice->m_sError = "TestFailed";
	pDevice->m_State = UsbStorageDevice::STATE_ERROR;
	return false;
}

static RageDriver *Create() { return new MemoryCardDriverThreaded_Linux; }
// Constructed during static initialisation, so the name and factory are handed over without a call
// from elsewhere.
static DriverRegistration g_Register( MemoryCardDriver::m_pDriverList, "Linux", Create );
