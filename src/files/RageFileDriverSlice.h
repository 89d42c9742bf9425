#ifndef RAGE_FILE_DRIVER_SLICE_H
#define RAGE_FILE_DRIVER_SLICE_H

// A read-only file object showing iFileSize bytes of another file from
// iOffset on.  Each read seeks the parent, so several slices (or the parent's
// own user) can share it, one at a time.  The parent is not owned unless
// DeleteFileWhenFinished is called.

#include "files/RageFileObj.h"

class RageFileDriverSlice: public RageFileObj
{
public:
	RageFileDriverSlice( RageFileBasic *pFile, int iOffset, int iFileSize );
	~RageFileDriverSlice();
	void DeleteFileWhenFinished() { m_bFileOwned = true; }

	int GetFileSize() const { return m_iFileSize; }

protected:
	int ReadInternal( void *pBuffer, size_t iBytes );
	int WriteInternal( const void *pBuffer, size_t iBytes );
	int SeekInternal( int iOffset );
	RageFileObj *CopyInternal() const;

private:
	RageFileBasic *m_pFile;
	int m_iOffset, m_iFileSize;
	int m_iPos;
	bool m_bFileOwned;
};

#endif
