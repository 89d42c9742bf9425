#ifndef FILENAME_DB_H
#define FILENAME_DB_H

// The cached directory tree of a file driver.  Folders are filled on first
// use (PopulateFileSet) and kept until flushed; drivers whose contents are
// known up front (archives, memory) add their files directly.  Names are
// matched ignoring case, an exact match winning over a case-folded one.

#include "core/global.h"
#include "core/RageThreads.h"
#include <map>
#include <set>

enum FileType { TYPE_FILE, TYPE_DIR, TYPE_NONE };

struct FileDBEntry
{
	CStdString m_sName;  // as the source spells it
	CStdString m_sLower; // for ordering and case-folded look-ups
	bool m_bDir = false;
	int m_iSize = -1;
	int m_iHash = -1;
	const void *m_pPriv = nullptr; // the driver's own data

	// Case-insensitive byte order, then exact order for names that fold alike.
	bool operator<( const FileDBEntry &rhs ) const
	{
		if( m_sLower != rhs.m_sLower )
			return m_sLower < rhs.m_sLower;
		return m_sName < rhs.m_sName;
	}
};

struct FileSet
{
	std::set<FileDBEntry> m_Files;
	const FileDBEntry *Find( const CStdString &sName ) const;
};

class FilenameDB
{
public:
	FilenameDB();
	virtual ~FilenameDB();
	FilenameDB( const FilenameDB & ) = delete;
	FilenameDB &operator=( const FilenameDB & ) = delete;

	// Paths are "/"-separated from the driver's root ("/a/b.txt").
	// Adds a file or folder and every folder above it.
	void AddFile( const CStdString &sPath, bool bDir, int iSize, int iHash, const void *pPriv = nullptr );
	void DelFile( const CStdString &sPath );

	FileType GetFileType( const CStdString &sPath );
	int GetFileSize( const CStdString &sPath );
	int GetFileHash( const CStdString &sPath );
	// The driver data of a file (null when there is none or no such file).
	const void *GetFilePriv( const CStdString &sPath );

	// Appends the names in sDir matching sPattern ("*" wildcards, ASCII case
	// ignored), in case-insensitive byte order.
	void GetDirListing( const CStdString &sDir, const CStdString &sPattern, std::vector<CStdString> &asOut, bool bOnlyDirs, const CStdString &sPrefix );

	// Spells as many leading components of sPath as exist the way the
	// source does; true when the whole path exists.
	bool ResolvePath( CStdString &sPath );

	// Drops the cached folder (and those below it); "" or "/" drops all.
	void FlushDirCache( const CStdString &sPath );

	// Every cached entry, for walking an archive's contents.
	template<typename F> void ForEach( F fn )
	{
		LockMut( m_Mutex );
		for( auto &it: m_Dirs )
			for( const FileDBEntry &e: it.second->m_Files )
				fn( it.first, e );
	}

protected:
	// Fills fs with the entries of the folder sPath (spelled as the source
	// spells it).  Called with the lock held.
	virtual void PopulateFileSet( FileSet &fs, const CStdString &sPath ) {}

private:
	// Called with the lock held; sPath is spelled as the source spells it.
	FileSet &GetFileSet( const CStdString &sPath );
	const FileDBEntry *GetEntry( const CStdString &sPath );
	bool ResolveLocked( CStdString &sPath );
	// Drops the cached folder sKey and everything below it.
	void EraseTree( const CStdString &sKey );

	RageMutex m_Mutex;
	std::map<CStdString, FileSet *> m_Dirs;
};

// "*" matches any text (several allowed); other characters match ignoring
// ASCII case.
bool WildcardMatch( const char *szPattern, const char *szText );

// "/"-separated components of a path, empty ones dropped.
void SplitPathComponents( const CStdString &sPath, std::vector<CStdString> &asOut );

#endif
