/*
 * Presents a byte range of another file as a read-only file with its own position, which is
 * translated to the underlying file at each read.
 */
#include "core/global.h"
#include "files/RageFileDriverSlice.h"
#include <cerrno>

RageFileDriverSlice::RageFileDriverSlice( RageFileBasic *pFile, int iOffset, int iFileSize ):
	m_pFile( pFile ), m_iOffset( iOffset ), m_iFileSize( iFileSize ), m_iPos( 0 ), m_bFileOwned( false )
{
}

RageFileDriverSlice::~RageFileDriverSlice()
{
	if( m_bFileOwned )
		delete m_pFile;
}

RageFileObj *RageFileDriverSlice::CopyInternal() const
{
	RageFileBasic *pCopy = m_pFile->Copy();
	if( pCopy == nullptr )
		return nullptr;
	RageFileDriverSlice *pRet = new RageFileDriverSlice( pCopy, m_iOffset, m_iFileSize );
	// Nothing else holds the copied underlying file, so the new slice must free it.
	pRet->DeleteFileWhenFinished();
	return pRet;
}

int RageFileDriverSlice::ReadInternal( void *pBuf, size_t iBytes )
{
	// Others may have moved the shared file since the last read. With offset 100 and position 20
	// it must stand at 120.
	if( m_pFile->Tell() != m_iOffset + m_iPos && m_pFile->Seek( m_iOffset + m_iPos ) != m_iOffset + m_iPos )
	{
		SetError( m_pFile->GetError() );
		return -1;
	}
	// Stops at the slice's end: size 50, position 45 and a request for 10 give 5.
	const int iWant = (int) std::min( iBytes, (size_t) (m_iFileSize - m_iPos) );
	if( iWant <= 0 )
		return 0;
	const int iGot = m_pFile->Read( pBuf, iWant );
	if( iGot == -1 )
	{
		SetError( m_pFile->GetError() );
		return -1;
	}
	m_iPos += iGot;
	return iGot;
}

int RageFileDriverSlice::WriteInternal( const void *pBuffer, size_t iBytes )
{
	SetError( strerror( EROFS ) );
	return -1;
}

int RageFileDriverSlice::SeekInternal( int iOffset )
{
	m_iPos = std::min( std::max( iOffset, 0 ), m_iFileSize );
	return m_iPos;
}
