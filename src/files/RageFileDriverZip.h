#ifndef RAGE_FILE_DRIVER_ZIP_H
#define RAGE_FILE_DRIVER_ZIP_H

// A zip archive ("zip"): stored and deflated entries, read-only.  The end of
// the central directory is searched for backwards through the archive's last
// 32 KB, so data appended to an archive (a signature) does not hide it.
// Entries that are unsafe (absolute, climbing out) or that point outside the
// file are skipped with a warning.

#include "files/RageFileDriver.h"
#include "core/RageThreads.h"
#include <memory>

struct ZipFileInfo;

// One record of the central directory as stored, kept for callers that judge
// an archive before trusting it (user packs): the reader's own view skips
// what it cannot read safely.
struct ZipCentralEntry
{
	CStdString m_sRawName;     // as stored, before any clean-up
	uint32_t m_iCompressedSize = 0, m_iUncompressedSize = 0;
	uint32_t m_iHeaderOffset = 0; // of the local header
	int m_iMethod = 0;
	bool m_bDirectory = false;
	bool m_bSkipped = false;   // not served: its reason was logged
};

class RageFileDriverZip: public RageFileDriver
{
public:
	RageFileDriverZip();
	// Reads the archive from pFile, which stays the caller's.
	explicit RageFileDriverZip( RageFileBasic *pFile );
	// Opens the archive at a virtual path itself.
	explicit RageFileDriverZip( const CStdString &sPath );
	~RageFileDriverZip();

	// False with GetError when the archive cannot be read.
	bool Load( RageFileBasic *pFile );
	bool Load( const CStdString &sPath );
	const CStdString &GetError() const { return m_sError; }

	RageFileBasic *Open( const CStdString &sPath, int iMode, int &iError );

	// Every record of the central directory, in stored order.
	const std::vector<ZipCentralEntry> &GetCentralDirectory() const { return m_aCentral; }
	// The entry count the end record declares (it may exceed the records read).
	uint32_t GetDeclaredEntryCount() const { return m_iDeclaredEntries; }

private:
	bool ReadCentralDirectory();
	// The offset of the end-of-central-directory record, or -1.
	int FindEndOfCentralDirectory();
	void AddEntry( ZipFileInfo info );

	RageMutex m_Mutex; // guards the shared archive file's position
	RageFileBasic *m_pZip;
	bool m_bZipOwned;
	CStdString m_sPath; // for messages
	CStdString m_sError;
	std::vector<std::unique_ptr<ZipFileInfo>> m_apFiles;
	std::vector<ZipCentralEntry> m_aCentral;
	uint32_t m_iDeclaredEntries = 0;
};

#endif
