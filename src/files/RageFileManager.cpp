/*
 * Routes path operations to the mounted drivers that cover a path. A typical call normalises its
 * path, lets GetCovering collect the matching drivers in list order with a reference on each,
 * calls them with no lock held, and ends in Release. Look-ups stop at the first driver with an
 * answer, while Remove and Move go through all covering drivers. The mount list changes only under
 * the exclusive lock. A driver unmounted while referenced waits in m_Pending and is deleted by the
 * Release that drops its last reference.
 */
#include "core/global.h"
#include "files/RageFileManager.h"
#include "files/RageFile.h"
#include "files/RageFileDriver.h"
#include "core/RageLog.h"
#include "core/RageUtil.h"
#include <algorithm>
#include <atomic>
#include <cerrno>
#include <mutex>
#include <shared_mutex>
#include <unordered_set>

RageFileManager *FILEMAN = nullptr;

struct LoadedDriver
{
	// Owned: deleted together with this record, by the manager's destructor, Unmount or Release.
	RageFileDriver *m_pDriver = nullptr;
	CStdString m_sType, m_sRoot;
	CStdString m_sMountPoint;      // "/" or "/x/y/"
	// Lower-cased once at mount time, because mount points are matched without regard to case on
	// every look-up.
	CStdString m_sMountPointLower;
	// Raised and lowered by several threads at once under the shared lock, hence atomic. While it
	// is above 0 the driver must not be deleted.
	std::atomic<int> m_iRefs{ 0 };
	bool m_bUnmounted = false; // set under the exclusive lock

	// The path relative to the driver when the mount point covers it.
	bool Covers( const CStdString &sPath, CStdString &sRelative ) const
	{
		if( m_sMountPoint == "/" )
		{
			sRelative = sPath;
			return true;
		}
		// The added slash makes the match end at a component: "/Songs" matches the mount
		// "/Songs/", while "/SongsOld" does not, as its first 7 characters are "/SongsO".
		const CStdString sSlashed = sPath == "/" ? sPath : sPath + "/";
		if( sSlashed.size() < m_sMountPoint.size() || sSlashed.Left( (int) m_sMountPoint.size() ).ToLower() != m_sMountPointLower )
			return false;
		// The mount point's last slash becomes the leading slash of the result. With the mount
		// "/Songs/", "/Songs/a/" is cut at 6 to "/a/" and then loses its end slash; the mount
		// point itself gives "/", which must stay.
		sRelative = sSlashed.substr( m_sMountPoint.size() - 1 );
		if( sRelative.size() > 1 )
			sRelative.pop_back();
		return true;
	}
};

namespace
{
// Rebuilds the path with a slash at both ends, the form Covers relies on. Unlike NormalizePath it
// does not resolve "." or "..".
CStdString NormalizeMountPoint( CStdString s )
{
	FixSlashes( s );
	std::vector<CStdString> asParts;
	SplitPathComponents( s, asParts );
	CStdString sRet = "/";
	for( const CStdString &sPart: asParts )
		sRet += sPart + "/";
	return sRet;
}
}

RageFileManager::RageFileManager( const CStdString &sArgv0 ): m_sArgv0( sArgv0 )
{
}

RageFileManager::~RageFileManager()
{
	// No lock is taken and reference counts are not looked at, so all users of the manager must
	// have finished by now.
	for( LoadedDriver *p: m_apDrivers )
	{
		delete p->m_pDriver;
		delete p;
	}
}

bool RageFileManager::NormalizePath( CStdString &sPath )
{
	FixSlashes( sPath );
	std::vector<CStdString> asParts;
	SplitPathComponents( sPath, asParts );
	std::vector<CStdString> asOut;
	for( const CStdString &sPart: asParts )
	{
		if( sPart == "." )
			continue;
		// ".." takes back the component before it: "/a/../b" becomes "/b". With nothing to take
		// back the path would leave the root, so the call fails and the components are not joined
		// again.
		if( sPart == ".." )
		{
			if( asOut.empty() )
				return false;
			asOut.pop_back();
			continue;
		}
		asOut.push_back( sPart );
	}
	// Slashes go between components only, so "a" and "b" give "/a/b" and an empty list gives "/".
	sPath = "/";
	for( size_t i = 0; i < asOut.size(); ++i )
		sPath += (i ? "/" : "") + asOut[i];
	return true;
}

bool RageFileManager::Mount( const CStdString &sType, const CStdString &sRoot, const CStdString &sMountPoint, bool bAddToEnd )
{
	const FileDriverEntry *pEntry = FileDriverEntry::Find( sType );
	if( pEntry == nullptr )
	{
		if( LOG )
			LOG->Warn( "Can't mount unknown VFS type \"%s\", root \"%s\"", sType.c_str(), sRoot.c_str() );
		return false;
	}

	// Not under the lock: an archive driver reads its archive through us.
	RageFileDriver *pDriver = pEntry->Create( sRoot );
	// Nothing has been added to the list yet, so a driver that could not be created leaves the
	// mounts as they were.
	if( pDriver == nullptr )
		return false;
	Mount( pDriver, sType, sRoot, sMountPoint, bAddToEnd );
	return true;
}

void RageFileManager::Mount( RageFileDriver *pDriver, const CStdString &sType, const CStdString &sRoot, const CStdString &sMountPoint, bool bAddToEnd )
{
	// The record is completed before the lock is taken, so look-ups are held up only for the
	// insertion.
	LoadedDriver *pLoaded = new LoadedDriver;
	pLoaded->m_pDriver = pDriver;
	pLoaded->m_sType = sType;
	pLoaded->m_sRoot = sRoot;
	pLoaded->m_sMountPoint = NormalizeMountPoint( sMountPoint );
	pLoaded->m_sMountPointLower = pLoaded->m_sMountPoint.ToLower();

	std::unique_lock<StripedSharedMutex> lock( m_Mutex );
	// Look-ups ask the list from its start, so a driver put in front hides equal names in those
	// mounted earlier, and one put at the end only fills gaps.
	if( bAddToEnd )
		m_apDrivers.push_back( pLoaded );
	else
		m_apDrivers.insert( m_apDrivers.begin(), pLoaded );
}

void RageFileManager::Unmount( const CStdString &sType, const CStdString &sRoot, const CStdString &sMountPoint )
{
	// An empty mount point has to stay empty to match anything; normalised, it would become a real
	// mount point and limit the match.
	const CStdString sMountLower = sMountPoint.empty() ? CStdString() : NormalizeMountPoint( sMountPoint ).ToLower();
	// Collected here and deleted after the lock is gone, so no driver destructor runs under the
	// exclusive lock.
	std::vector<RageFileDriver *> apDelete;
	{
		std::unique_lock<StripedSharedMutex> lock( m_Mutex );
		for( size_t i = 0; i < m_apDrivers.size(); )
		{
			LoadedDriver *p = m_apDrivers[i];
			// An entry goes only if it matches each argument that was given. The type and mount
			// point ignore case, the root must match exactly.
			if( (!sType.empty() && !p->m_sType.EqualsNoCase( sType )) ||
				(!sRoot.empty() && p->m_sRoot != sRoot) ||
				(!sMountLower.empty() && p->m_sMountPointLower != sMountLower) )
			{
				++i;
				continue;
			}
			// The next entry moves into slot i, so i is not advanced after an erase.
			m_apDrivers.erase( m_apDrivers.begin() + i );
			// A driver in use goes when its last user releases it.
			p->m_bUnmounted = true;
			// The count cannot change here: references are taken and dropped under the shared
			// lock, which the exclusive one keeps out.
			if( p->m_iRefs == 0 )
			{
				apDelete.push_back( p->m_pDriver );
				delete p;
			}
			else
				m_Pending[p->m_pDriver] = p;
		}
	}
	for( RageFileDriver *p: apDelete )
		delete p;
}

void RageFileManager::GetLoadedDrivers( std::vector<DriverLocation> &asMounts )
{
	std::shared_lock<StripedSharedMutex> lock( m_Mutex );
	// Listed in search order and appended, so earlier contents of asMounts are kept.
	for( const LoadedDriver *p: m_apDrivers )
		asMounts.push_back( DriverLocation { p->m_sType, p->m_sRoot, p->m_sMountPoint } );
}

RageFileDriver *RageFileManager::GetFileDriver( CStdString sMountPoint )
{
	const CStdString sLower = NormalizeMountPoint( sMountPoint ).ToLower();
	std::shared_lock<StripedSharedMutex> lock( m_Mutex );
	// When several drivers share the mount point, the first in list order is handed out.
	for( LoadedDriver *p: m_apDrivers )
	{
		if( p->m_sMountPointLower == sLower )
		{
			// Counted before the lock is released, or Unmount could delete the driver between
			// finding it and returning it.
			++p->m_iRefs;
			return p->m_pDriver;
		}
	}
	return nullptr;
}

void RageFileManager::ReleaseFileDriver( RageFileDriver *pDriver )
{
	// Unmounted drivers are no longer in the list: they are found through
	// the references of GetCovering and GetFileDriver, which point at them.
	LoadedDriver *pFound = nullptr;
	{
		std::shared_lock<StripedSharedMutex> lock( m_Mutex );
		for( LoadedDriver *p: m_apDrivers )
			if( p->m_pDriver == pDriver )
				pFound = p;
		if( pFound == nullptr )
		{
			auto it = m_Pending.find( pDriver );
			if( it != m_Pending.end() )
				pFound = it->second;
		}
	}
	ASSERT_M( pFound != nullptr, "ReleaseFileDriver of a driver that was not handed out" );
	// The record is still valid after the look-up lock is released, because the caller's own
	// reference is dropped only in here.
	Release( std::vector<LoadedDriver *> { pFound } );
}

void RageFileManager::GetCovering( const CStdString &sPath, std::vector<LoadedDriver *> &apOut, std::vector<CStdString> &asRelative )
{
	std::shared_lock<StripedSharedMutex> lock( m_Mutex );
	// Both outputs grow together: asRelative[i] is the path to hand to apOut[i].
	for( LoadedDriver *p: m_apDrivers )
	{
		CStdString sRelative;
		if( !p->Covers( sPath, sRelative ) )
			continue;
		++p->m_iRefs;
		apOut.push_back( p );
		asRelative.push_back( sRelative );
	}
}

void RageFileManager::Release( const std::vector<LoadedDriver *> &apDrivers )
{
	std::vector<LoadedDriver *> apDelete;
	{
		std::shared_lock<StripedSharedMutex> lock( m_Mutex );
		for( LoadedDriver *p: apDrivers )
		{
			// fetch_sub gives the count before the decrement, so 1 means the last reference. An
			// unmounted driver is out of the list and gains no new ones, so just one thread sees
			// this and the driver is deleted once.
			const int iRefs = p->m_iRefs.fetch_sub( 1 );
			ASSERT( iRefs > 0 );
			if( iRefs == 1 && p->m_bUnmounted )
				apDelete.push_back( p );
		}
	}
	// Changing m_Pending needs the exclusive lock, which cannot be had while holding the shared
	// one. It is taken only when something is to be deleted, so ordinary releases do not block
	// other readers.
	if( !apDelete.empty() )
	{
		// Out of the list and unreferenced: no one else reaches these now.
		std::unique_lock<StripedSharedMutex> lock( m_Mutex );
		for( LoadedDriver *p: apDelete )
			m_Pending.erase( p->m_pDriver );
	}
	for( LoadedDriver *p: apDelete )
	{
		delete p->m_pDriver;
		delete p;
	}
}

void RageFileManager::FlushDirCache( const CStdString &sPathIn )
{
	CStdString sPath = sPathIn;
	if( !NormalizePath( sPath ) )
		return;
	std::vector<LoadedDriver *> apDrivers;
	std::vector<CStdString> asRelative;
	GetCovering( sPath, apDrivers, asRelative );
	// Sources mounted inside the path hold part of the flushed tree too:
	// flush them whole, or a folder made under one stays unseen.
	{
		// The end slash keeps the prefix to whole components, so flushing "/Songs" does not reach
		// a mount at "/SongsOld/".
		const CStdString sPrefix = (sPath == "/" ? sPath : sPath + "/").ToLower();
		std::shared_lock<StripedSharedMutex> lock( m_Mutex );
		for( LoadedDriver *p: m_apDrivers )
		{
			// Only mount points longer than the prefix count. One exactly at the path was already
			// taken by GetCovering and would otherwise be flushed twice.
			if( p->m_sMountPointLower.size() <= sPrefix.size() || p->m_sMountPointLower.compare( 0, sPrefix.size(), sPrefix ) != 0 )
				continue;
			++p->m_iRefs;
			apDrivers.push_back( p );
			asRelative.push_back( "/" );
		}
	}
	for( size_t i = 0; i < apDrivers.size(); ++i )
		apDrivers[i]->m_pDriver->FlushDirCache( asRelative[i] );
	Release( apDrivers );
}

void RageFileManager::GetDirListing( const CStdString &sMaskIn, std::vector<CStdString> &asAddTo, bool bOnlyDirs, bool bReturnPathToo )
{
	CStdString sMask = sMaskIn;
	FixSlashes( sMask );
	std::vector<CStdString> asParts;
	SplitPathComponents( sMask, asParts );
	CStdString sPattern = "*";
	// "/Songs/a*" looks in "/Songs/" for "a*". A mask that is empty or ends in a slash has no
	// pattern of its own and lists everything in the folder.
	if( !sMask.empty() && sMask.back() != '/' && !asParts.empty() )
	{
		sPattern = asParts.back();
		asParts.pop_back();
	}

	CStdString sPrefix = (!sMask.empty() && sMask[0] == '/') ? "/" : "";
	for( const CStdString &sPart: asParts )
		sPrefix += sPart + "/";
	CStdString sDir = sPrefix;
	if( !NormalizePath( sDir ) )
		return;
	if( !bReturnPathToo )
		sPrefix = "";

	std::vector<LoadedDriver *> apDrivers;
	std::vector<CStdString> asRelative;
	GetCovering( sDir, apDrivers, asRelative );

	// A name offered by several drivers is listed once, as the first spells it.
	std::unordered_set<CStdString> asSeen;
	std::vector<CStdString> asNames;
	for( size_t i = 0; i < apDrivers.size(); ++i )
	{
		asNames.clear();
		apDrivers[i]->m_pDriver->GetDirListing( asRelative[i], sPattern, asNames, bOnlyDirs, "" );
		for( const CStdString &sName: asNames )
			if( asSeen.insert( sName.ToLower() ).second )
				asAddTo.push_back( sPrefix + sName );
	}
	Release( apDrivers );
}

FileType RageFileManager::GetFileType( const CStdString &sPathIn )
{
	CStdString sPath = sPathIn;
	if( !NormalizePath( sPath ) )
		return TYPE_NONE;
	std::vector<LoadedDriver *> apDrivers;
	std::vector<CStdString> asRelative;
	GetCovering( sPath, apDrivers, asRelative );
	FileType ret = TYPE_NONE;
	// A folder in an earlier driver hides a file of the same name in a later one, since any type
	// but TYPE_NONE ends the search.
	for( size_t i = 0; i < apDrivers.size() && ret == TYPE_NONE; ++i )
		ret = apDrivers[i]->m_pDriver->GetFileType( asRelative[i] );
	Release( apDrivers );
	return ret;
}

int RageFileManager::GetFileSizeInBytes( const CStdString &sPathIn )
{
	CStdString sPath = sPathIn;
	if( !NormalizePath( sPath ) )
		return -1;
	std::vector<LoadedDriver *> apDrivers;
	std::vector<CStdString> asRelative;
	GetCovering( sPath, apDrivers, asRelative );
	// Only -1 means unknown. A size of 0 is an answer, so an empty file in an earlier driver ends
	// the search.
	int iRet = -1;
	for( size_t i = 0; i < apDrivers.size() && iRet == -1; ++i )
		iRet = apDrivers[i]->m_pDriver->GetFileSizeInBytes( asRelative[i] );
	Release( apDrivers );
	return iRet;
}

unsigned RageFileManager::GetFileHash( const CStdString &sPathIn )
{
	CStdString sPath = sPathIn;
	if( !NormalizePath( sPath ) )
		return (unsigned) -1;
	std::vector<LoadedDriver *> apDrivers;
	std::vector<CStdString> asRelative;
	GetCovering( sPath, apDrivers, asRelative );
	// Held as an int to compare with -1, so a hash with all bits set counts as unknown and the
	// next driver is asked.
	int iRet = -1;
	for( size_t i = 0; i < apDrivers.size() && iRet == -1; ++i )
		iRet = apDrivers[i]->m_pDriver->GetFileHash( asRelative[i] );
	Release( apDrivers );
	return (unsigned) iRet;
}

void RageFileManager::GetFileHashes( const CStdString &sDirIn, const std::vector<CStdString> &asNames, std::vector<unsigned> &aiOut )
{
	// Filled first, so aiOut has one entry per name on every way out, with -1 for names no driver
	// knows.
	aiOut.assign( asNames.size(), (unsigned) -1 );
	CStdString sDir = sDirIn;
	if( !NormalizePath( sDir ) )
		return;
	const CStdString sSlashed = sDir == "/" ? sDir : sDir + "/";
	bool bMountBelow = false;
	{
		// A source mounted below the folder covers some of its entries but
		// not the folder: those are asked one by one.
		std::shared_lock<StripedSharedMutex> lock( m_Mutex );
		// The comparison below asks for a longer mount point, so a driver mounted exactly at the
		// folder does not force the slow way.
		const CStdString sLower = sSlashed.ToLower();
		for( const LoadedDriver *p: m_apDrivers )
			if( p->m_sMountPointLower.size() > sLower.size() && p->m_sMountPointLower.compare( 0, sLower.size(), sLower ) == 0 )
				bMountBelow = true;
	}
	if( bMountBelow )
	{
		for( size_t i = 0; i < asNames.size(); ++i )
			aiOut[i] = GetFileHash( sSlashed + asNames[i] );
		return;
	}

	std::vector<LoadedDriver *> apDrivers;
	std::vector<CStdString> asRelative;
	GetCovering( sDir, apDrivers, asRelative );
	// Indexes into asNames still without a hash. With names a, b and c, and b known to the first
	// driver, {0, 2} remains: the second driver is asked for a and c, and its aiGot[1] belongs to
	// index 2.
	std::vector<size_t> aiLeft( asNames.size() );
	for( size_t i = 0; i < aiLeft.size(); ++i )
		aiLeft[i] = i;
	std::vector<CStdString> asAsk;
	std::vector<int> aiGot;
	for( size_t d = 0; d < apDrivers.size() && !aiLeft.empty(); ++d )
	{
		asAsk.clear();
		for( size_t i: aiLeft )
			asAsk.push_back( asNames[i] );
		// The loop below needs one result per name asked, in the order asked.
		apDrivers[d]->m_pDriver->GetFileHashes( asRelative[d], asAsk, aiGot );
		std::vector<size_t> aiStill;
		for( size_t k = 0; k < aiLeft.size(); ++k )
		{
			if( aiGot[k] == -1 )
				aiStill.push_back( aiLeft[k] );
			else
				aiOut[aiLeft[k]] = (unsigned) aiGot[k];
		}
		aiLeft.swap( aiStill );
	}
	Release( apDrivers );
}

bool RageFileManager::GetFolderHashes( const CStdString &sDirIn, std::vector<CStdString> &asNames, std::vector<unsigned> &aiOut )
{
	asNames.clear();
	aiOut.clear();
	CStdString sDir = sDirIn;
	if( !NormalizePath( sDir ) )
		return false;
	const CStdString sSlashed = sDir == "/" ? sDir : sDir + "/";
	{
		// A source mounted below the folder lists part of it.
		std::shared_lock<StripedSharedMutex> lock( m_Mutex );
		const CStdString sLower = sSlashed.ToLower();
		for( const LoadedDriver *p: m_apDrivers )
			if( p->m_sMountPointLower.size() > sLower.size() && p->m_sMountPointLower.compare( 0, sLower.size(), sLower ) == 0 )
				return false;
	}

	std::vector<LoadedDriver *> apDrivers;
	std::vector<CStdString> asRelative;
	GetCovering( sDir, apDrivers, asRelative );
	// As GetDirListing: a name offered by several drivers, or spelled two
	// ways by one, is listed once, as the first (in a folder's order) spells it.
	std::unordered_set<CStdString> asSeen;
	std::vector<CStdString> asGot;
	std::vector<int> aiGot;
	std::vector<size_t> aiOrder;
	bool bOK = true;
	// One driver that cannot do this ends the loop, as a list lacking its entries would be wrong.
	for( size_t d = 0; d < apDrivers.size() && bOK; ++d )
	{
		bOK = apDrivers[d]->m_pDriver->GetFolderHashes( asRelative[d], asGot, aiGot );
		aiOrder.resize( asGot.size() );
		std::vector<CStdString> asLower( asGot.size() );
		for( size_t i = 0; i < asGot.size(); ++i )
		{
			aiOrder[i] = i;
			asLower[i] = asGot[i].ToLower();
		}
		// The exact spelling breaks ties, so which of "BG.png" and "bg.png" is kept does not
		// depend on the order the driver returned them in.
		std::sort( aiOrder.begin(), aiOrder.end(), [&]( size_t a, size_t b ) {
			return asLower[a] != asLower[b] ? asLower[a] < asLower[b] : asGot[a] < asGot[b];
		} );
		for( size_t i: aiOrder )
		{
			if( !asSeen.insert( asLower[i] ).second )
				continue;
			asNames.push_back( asGot[i] );
			aiOut.push_back( (unsigned) aiGot[i] );
		}
	}
	Release( apDrivers );
	// Names from earlier drivers may already be in the outputs; they are cleared so that false
	// comes with empty lists.
	if( !bOK )
	{
		asNames.clear();
		aiOut.clear();
		return false;
	}
	// A file gone since it was listed: the other drivers are asked.
	for( size_t i = 0; i < asNames.size(); ++i )
		if( aiOut[i] == (unsigned) -1 )
			aiOut[i] = GetFileHash( sSlashed + asNames[i] );
	// A name that no driver can hash any more stays listed, with -1.
	return true;
}

bool RageFileManager::Remove( const CStdString &sPathIn )
{
	CStdString sPath = sPathIn;
	if( !NormalizePath( sPath ) )
		return false;
	std::vector<LoadedDriver *> apDrivers;
	std::vector<CStdString> asRelative;
	GetCovering( sPath, apDrivers, asRelative );
	bool bRet = false;
	// No stop at the first success: a copy left in a later driver would show through once the
	// front one is gone.
	for( size_t i = 0; i < apDrivers.size(); ++i )
		if( apDrivers[i]->m_pDriver->Remove( asRelative[i] ) )
			bRet = true;
	Release( apDrivers );
	return bRet;
}

bool RageFileManager::Move( const CStdString &sOldIn, const CStdString &sNewIn )
{
	CStdString sOld = sOldIn, sNew = sNewIn;
	if( !NormalizePath( sOld ) || !NormalizePath( sNew ) )
		return false;
	std::vector<LoadedDriver *> apDrivers;
	std::vector<CStdString> asRelative;
	GetCovering( sOld, apDrivers, asRelative );
	bool bRet = false;
	for( size_t i = 0; i < apDrivers.size(); ++i )
	{
		CStdString sNewRelative;
		// Each driver moves only within itself. When none covers both paths, nothing is moved or
		// copied and the result is false.
		if( apDrivers[i]->Covers( sNew, sNewRelative ) && apDrivers[i]->m_pDriver->Move( asRelative[i], sNewRelative ) )
			bRet = true;
	}
	Release( apDrivers );
	return bRet;
}

bool RageFileManager::CreateDir( const CStdString &sDirIn )
{
	CStdString sDir = sDirIn;
	if( !NormalizePath( sDir ) )
		return false;
	if( sDir != "/" )
		sDir += "/";

	// A file of the folder that happens to be called "temp" must survive.
	CStdString sTemp = sDir + "temp";
	// Folders count as taken too. With "temp" and "temp1" present, the name ends up as "temp2".
	for( int i = 1; DoesFileExist( sTemp ); ++i )
		sTemp = ssprintf( "%stemp%i", sDir.c_str(), i );

	// The folder is made by way of a file: opening one in it for writing is what brings the folder
	// into being, and the file is then removed.
	RageFile f;
	if( !f.Open( sTemp, RageFile::WRITE ) )
		return false;
	f.Close();
	// Listings cached before the folder was made could still lack it.
	FlushDirCache( sDir );
	Remove( sTemp );
	return true;
}

RageFileBasic *RageFileManager::Open( const CStdString &sPathIn, int iMode, int &iError )
{
	CStdString sPath = sPathIn;
	if( !NormalizePath( sPath ) )
	{
		iError = EACCES;
		return nullptr;
	}
	std::vector<LoadedDriver *> apDrivers;
	std::vector<CStdString> asRelative;
	GetCovering( sPath, apDrivers, asRelative );

	const bool bWrite = (iMode & RageFile::WRITE) != 0;
	RageFileBasic *pRet = nullptr;
	// The error if no driver says otherwise: EROFS when covering drivers exist but none accepts
	// writes, ENOENT for reads and for paths that nothing covers.
	iError = bWrite && !apDrivers.empty() ? EROFS : ENOENT;
	for( size_t i = 0; i < apDrivers.size() && pRet == nullptr; ++i )
	{
		int iThisError = 0;
		pRet = apDrivers[i]->m_pDriver->Open( asRelative[i], iMode, iThisError );
		if( pRet != nullptr )
			break;
		// A failed read goes on to the later drivers, which may have the file, but keeps the first
		// error other than ENOENT. A file that exists and could not be opened is thus not reported
		// as missing.
		if( bWrite )
		{
			// The first driver that can write decides.
			if( iThisError != EROFS )
			{
				// Going on would put the file in a different source from the one that should hold
				// it.
				iError = iThisError;
				break;
			}
		}
		else if( iThisError != ENOENT && iError == ENOENT )
			iError = iThisError;
	}
	Release( apDrivers );
	return pRet;
}
