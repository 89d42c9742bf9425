#include "core/global.h"
#include "files/FilenameDB.h"

bool WildcardMatch( const char *szPattern, const char *szText )
{
	// Greedy with one back-track point: the last "*" seen.
	const char *pStar = nullptr, *pStarText = nullptr;
	while( *szText )
	{
		if( *szPattern == '*' )
		{
			pStar = szPattern++;
			pStarText = szText;
		}
		else if( *szPattern && CStdString::ToLowerASCII( *szPattern ) == CStdString::ToLowerASCII( *szText ) )
		{
			++szPattern;
			++szText;
		}
		else if( pStar )
		{
			szPattern = pStar + 1;
			szText = ++pStarText;
		}
		else
			return false;
	}
	while( *szPattern == '*' )
		++szPattern;
	return *szPattern == 0;
}

void SplitPathComponents( const CStdString &sPath, std::vector<CStdString> &asOut )
{
	size_t iStart = 0;
	while( iStart <= sPath.size() )
	{
		size_t iEnd = sPath.find( '/', iStart );
		if( iEnd == CStdString::npos )
			iEnd = sPath.size();
		if( iEnd > iStart )
			asOut.push_back( sPath.substr( iStart, iEnd - iStart ) );
		iStart = iEnd + 1;
	}
}

const FileDBEntry *FileSet::Find( const CStdString &sName ) const
{
	FileDBEntry key;
	key.m_sLower = sName.ToLower();
	auto it = m_Files.lower_bound( key );
	const FileDBEntry *pFolded = nullptr;
	for( ; it != m_Files.end() && it->m_sLower == key.m_sLower; ++it )
	{
		if( it->m_sName == sName )
			return &*it;
		if( pFolded == nullptr )
			pFolded = &*it;
	}
	return pFolded;
}

FilenameDB::FilenameDB(): m_Mutex( "FilenameDB" )
{
}

FilenameDB::~FilenameDB()
{
	for( auto &it: m_Dirs )
		delete it.second;
}

// Keys are the folder's path without the leading "/", spelled as the source
// spells it; the root is "".
FileSet &FilenameDB::GetFileSet( const CStdString &sPath )
{
	auto it = m_Dirs.find( sPath );
	if( it != m_Dirs.end() )
		return *it->second;
	FileSet *pSet = new FileSet;
	m_Dirs[sPath] = pSet;
	PopulateFileSet( *pSet, "/" + sPath );
	return *pSet;
}

namespace
{
// The root folder has no entry in any set.
const FileDBEntry &RootEntry()
{
	static FileDBEntry e = [] { FileDBEntry r; r.m_bDir = true; return r; }();
	return e;
}
}

// Walks sPath from the root; on return sPath holds the resolved spelling of
// the components found followed by the rest as given.
const FileDBEntry *FilenameDB::GetEntry( const CStdString &sPathIn )
{
	std::vector<CStdString> asParts;
	SplitPathComponents( sPathIn, asParts );
	CStdString sCur;
	const FileDBEntry *pEntry = &RootEntry();
	for( const CStdString &sPart: asParts )
	{
		if( !pEntry->m_bDir )
			return nullptr;
		pEntry = GetFileSet( sCur ).Find( sPart );
		if( pEntry == nullptr )
			return nullptr;
		sCur += (sCur.empty() ? "" : "/") + pEntry->m_sName;
	}
	return pEntry;
}

bool FilenameDB::ResolveLocked( CStdString &sPath )
{
	std::vector<CStdString> asParts;
	SplitPathComponents( sPath, asParts );
	CStdString sCur;
	bool bFound = true;
	bool bParentIsDir = true;
	for( const CStdString &sPart: asParts )
	{
		const FileDBEntry *pEntry = nullptr;
		if( bFound && bParentIsDir )
			pEntry = GetFileSet( sCur ).Find( sPart );
		if( pEntry == nullptr )
			bFound = false;
		else
			bParentIsDir = pEntry->m_bDir;
		sCur += (sCur.empty() ? "" : "/") + (pEntry ? pEntry->m_sName : sPart);
	}
	sPath = "/" + sCur;
	return bFound;
}

bool FilenameDB::ResolvePath( CStdString &sPath )
{
	LockMut( m_Mutex );
	return ResolveLocked( sPath );
}

void FilenameDB::AddFile( const CStdString &sPath, bool bDir, int iSize, int iHash, const void *pPriv )
{
	LockMut( m_Mutex );
	std::vector<CStdString> asParts;
	SplitPathComponents( sPath, asParts );
	CStdString sCur;
	for( size_t i = 0; i < asParts.size(); ++i )
	{
		const bool bLast = i + 1 == asParts.size();
		FileSet &fs = GetFileSet( sCur );
		const FileDBEntry *pOld = fs.Find( asParts[i] );
		// Folders that differ only in case are one folder.
		if( pOld != nullptr && !bLast && pOld->m_bDir )
		{
			sCur += (sCur.empty() ? "" : "/") + pOld->m_sName;
			continue;
		}
		FileDBEntry e;
		e.m_sName = asParts[i];
		e.m_sLower = e.m_sName.ToLower();
		e.m_bDir = bLast ? bDir : true;
		if( bLast )
		{
			e.m_iSize = iSize;
			e.m_iHash = iHash;
			e.m_pPriv = pPriv;
		}
		fs.m_Files.erase( e );
		fs.m_Files.insert( e );
		sCur += (sCur.empty() ? "" : "/") + e.m_sName;
	}
}

void FilenameDB::DelFile( const CStdString &sPathIn )
{
	LockMut( m_Mutex );
	CStdString sPath = sPathIn;
	if( !ResolveLocked( sPath ) || sPath == "/" )
		return;
	const size_t iSlash = sPath.rfind( '/' );
	FileSet &fs = GetFileSet( sPath.substr( 1, iSlash == 0 ? 0 : iSlash - 1 ) );
	FileDBEntry key;
	key.m_sName = sPath.substr( iSlash + 1 );
	key.m_sLower = key.m_sName.ToLower();
	fs.m_Files.erase( key );

	// Forget what was cached below it.
	EraseTree( sPath.substr( 1 ) );
}

void FilenameDB::EraseTree( const CStdString &sKey )
{
	auto it = m_Dirs.find( sKey );
	if( it != m_Dirs.end() )
	{
		delete it->second;
		m_Dirs.erase( it );
	}
	const CStdString sPrefix = sKey + "/";
	it = m_Dirs.lower_bound( sPrefix );
	while( it != m_Dirs.end() && it->first.compare( 0, sPrefix.size(), sPrefix ) == 0 )
	{
		delete it->second;
		it = m_Dirs.erase( it );
	}
}

FileType FilenameDB::GetFileType( const CStdString &sPath )
{
	LockMut( m_Mutex );
	const FileDBEntry *pEntry = GetEntry( sPath );
	if( pEntry == nullptr )
		return TYPE_NONE;
	return pEntry->m_bDir ? TYPE_DIR : TYPE_FILE;
}

int FilenameDB::GetFileSize( const CStdString &sPath )
{
	LockMut( m_Mutex );
	const FileDBEntry *pEntry = GetEntry( sPath );
	return pEntry ? pEntry->m_iSize : -1;
}

int FilenameDB::GetFileHash( const CStdString &sPath )
{
	LockMut( m_Mutex );
	const FileDBEntry *pEntry = GetEntry( sPath );
	return pEntry ? pEntry->m_iHash : -1;
}

const void *FilenameDB::GetFilePriv( const CStdString &sPath )
{
	LockMut( m_Mutex );
	const FileDBEntry *pEntry = GetEntry( sPath );
	return pEntry ? pEntry->m_pPriv : nullptr;
}

void FilenameDB::GetDirListing( const CStdString &sDirIn, const CStdString &sPattern, std::vector<CStdString> &asOut, bool bOnlyDirs, const CStdString &sPrefix )
{
	LockMut( m_Mutex );
	CStdString sDir = sDirIn;
	if( !ResolveLocked( sDir ) )
		return;
	const FileDBEntry *pDir = GetEntry( sDir );
	if( pDir == nullptr || !pDir->m_bDir )
		return;
	const FileSet &fs = GetFileSet( sDir.substr( 1 ) );

	if( sPattern.find( '*' ) == CStdString::npos )
	{
		const FileDBEntry *pEntry = fs.Find( sPattern );
		if( pEntry != nullptr && (!bOnlyDirs || pEntry->m_bDir) )
			asOut.push_back( sPrefix + pEntry->m_sName );
		return;
	}

	const bool bAll = sPattern == "*";
	for( const FileDBEntry &e: fs.m_Files )
	{
		if( bOnlyDirs && !e.m_bDir )
			continue;
		if( bAll || WildcardMatch( sPattern.c_str(), e.m_sName.c_str() ) )
			asOut.push_back( sPrefix + e.m_sName );
	}
}

void FilenameDB::FlushDirCache( const CStdString &sPathIn )
{
	LockMut( m_Mutex );
	CStdString sPath = sPathIn;
	std::vector<CStdString> asParts;
	SplitPathComponents( sPath, asParts );
	if( asParts.empty() )
	{
		for( auto &it: m_Dirs )
			delete it.second;
		m_Dirs.clear();
		return;
	}

	// The folders above it stay cached, except the first whose listing lacks
	// the next component: that name was made since the folder was read.
	CStdString sCur;
	for( const CStdString &sPart: asParts )
	{
		const FileDBEntry *pEntry = GetFileSet( sCur ).Find( sPart );
		if( pEntry == nullptr )
			break;
		sCur += (sCur.empty() ? "" : "/") + pEntry->m_sName;
		if( !pEntry->m_bDir )
			break;
	}
	EraseTree( sCur );
}
