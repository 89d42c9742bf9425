/*
 * Answers a driver's directory questions from its FilenameDB; without one, listings stay empty,
 * types are TYPE_NONE and sizes and hashes are -1. It also keeps the registry of driver types, a
 * linked list that entries join when constructed and leave when destroyed, and that Find searches
 * by name.
 */
#include "core/global.h"
#include "files/RageFileDriver.h"

RageFileDriver::RageFileDriver( FilenameDB *pDB ): FDB( pDB )
{
}

RageFileDriver::~RageFileDriver()
{
	delete FDB;
}

void RageFileDriver::GetDirListing( const CStdString &sDir, const CStdString &sPattern, std::vector<CStdString> &asOut, bool bOnlyDirs, const CStdString &sPrefix )
{
	if( FDB != nullptr )
		FDB->GetDirListing( sDir, sPattern, asOut, bOnlyDirs, sPrefix );
}

FileType RageFileDriver::GetFileType( const CStdString &sPath )
{
	return FDB ? FDB->GetFileType( sPath ) : TYPE_NONE;
}

int RageFileDriver::GetFileSizeInBytes( const CStdString &sPath )
{
	return FDB ? FDB->GetFileSize( sPath ) : -1;
}

int RageFileDriver::GetFileHash( const CStdString &sPath )
{
	return FDB ? FDB->GetFileHash( sPath ) : -1;
}

void RageFileDriver::GetFileHashes( const CStdString &sDir, const std::vector<CStdString> &asNames, std::vector<int> &aiOut )
{
	// Both "/a" and "/a/" give "/a/b" for the name "b".
	const CStdString sSlashed = sDir.empty() || sDir.back() != '/' ? sDir + "/" : sDir;
	aiOut.resize( asNames.size() );
	for( size_t i = 0; i < asNames.size(); ++i )
		aiOut[i] = GetFileHash( sSlashed + asNames[i] );
}

void RageFileDriver::FlushDirCache( const CStdString &sPath )
{
	if( FDB != nullptr )
		FDB->FlushDirCache( sPath );
}

namespace
{
// Static entries register before main, in link order: a plain list head
// needs no construction of its own.
FileDriverEntry *g_pFirstEntry = nullptr;
}

FileDriverEntry::FileDriverEntry( const CStdString &sType ): m_sType( sType ), m_pLink( g_pFirstEntry )
{
	// The newest entry becomes the head, so of two with the same type Find returns the later one.
	g_pFirstEntry = this;
}

FileDriverEntry::~FileDriverEntry()
{
	// pp is the address of the link leading to an entry, so the head needs no case of its own.
	for( FileDriverEntry **pp = &g_pFirstEntry; *pp; pp = &(*pp)->m_pLink )
	{
		if( *pp == this )
		{
			*pp = m_pLink;
			break;
		}
	}
}

const FileDriverEntry *FileDriverEntry::Find( const CStdString &sType )
{
	for( const FileDriverEntry *p = g_pFirstEntry; p; p = p->m_pLink )
		if( p->m_sType.EqualsNoCase( sType ) )
			return p;
	return nullptr;
}
