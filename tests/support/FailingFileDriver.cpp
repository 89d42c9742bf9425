/*
 * Wraps files of a memory driver or a host-folder driver in a BudgetFile, which counts down the
 * bytes it may still move and fails a call that asks for more. The two budgets are globals read
 * when a file is opened, so a change reaches later opens and leaves open files as they were. The
 * host-folder driver applies the write budget only.
 */
#include "core/global.h"
#include "FailingFileDriver.h"
#include "files/RageFile.h"
#include "files/RageFileDriverDirect.h"
#include "files/RageFileDriverMem.h"
#include "files/RageFileObj.h"
#include <algorithm>
#include <atomic>
#include <memory>

namespace
{
std::atomic<int> g_iBudget( -1 );
std::atomic<int> g_iReadBudget( -1 );

class BudgetFile: public RageFileObj
{
public:
	BudgetFile( RageFileBasic *pInner, int iBudget, int iReadBudget = -1 ): m_pInner( pInner ), m_iBudget( iBudget ), m_iReadBudget( iReadBudget ) {}

protected:
	int ReadInternal( void *pBuffer, size_t iBytes ) override
	{
		// The size asked for is what counts, not what the inner file returns: with 100 left, a
		// request for 4096 fails even if the file holds 10 bytes. A refused read leaves the budget
		// unchanged.
		if( m_iReadBudget >= 0 && iBytes > (size_t) m_iReadBudget )
		{
			SetError( "Input/output error" );
			return -1;
		}
		if( m_iReadBudget >= 0 )
			m_iReadBudget -= (int) iBytes;
		return m_pInner->Read( pBuffer, iBytes );
	}
	int WriteInternal( const void *pBuffer, size_t iBytes ) override
	{
		if( m_iBudget >= 0 && iBytes > (size_t) m_iBudget )
		{
			// What fits still lands, as on a real disk.
			m_pInner->Write( pBuffer, m_iBudget );
			// Zero and not below, since a negative budget means no limit; every later write of at
			// least one byte then fails too.
			m_iBudget = 0;
			SetError( "No space left on device" );
			return -1;
		}
		if( m_iBudget >= 0 )
			m_iBudget -= (int) iBytes;
		return m_pInner->Write( pBuffer, iBytes );
	}
	int SeekInternal( int iOffset ) override { return m_pInner->Seek( iOffset ); }
	int FlushInternal() override { return m_pInner->Flush(); }

public:
	int GetFileSize() const override { return m_pInner->GetFileSize(); }

protected:
	// The copy starts with what is left of both budgets and counts down on its own from there.
	RageFileObj *CopyInternal() const override { return new BudgetFile( m_pInner->Copy(), m_iBudget, m_iReadBudget ); }

private:
	std::unique_ptr<RageFileBasic> m_pInner;
	int m_iBudget;
	int m_iReadBudget;
};

class FailingDriver: public RageFileDriverMem
{
public:
	RageFileBasic *Open( const CStdString &sPath, int iMode, int &iError ) override
	{
		RageFileBasic *pFile = RageFileDriverMem::Open( sPath, iMode, iError );
		if( pFile == nullptr )
			return pFile;
		// A file opened with the WRITE bit gets the write budget alone, so reads through it are
		// not limited.
		if( !(iMode & RageFile::WRITE) )
			return g_iReadBudget < 0 ? pFile : new BudgetFile( pFile, -1, g_iReadBudget );
		return new BudgetFile( pFile, g_iBudget );
	}
};

// The same budget over a host folder, for work that renames folders.
class FailingDirDriver: public RageFileDriverDirect
{
public:
	explicit FailingDirDriver( const CStdString &sRoot ): RageFileDriverDirect( sRoot, false ) {}
	RageFileBasic *Open( const CStdString &sPath, int iMode, int &iError ) override
	{
		RageFileBasic *pFile = RageFileDriverDirect::Open( sPath, iMode, iError );
		if( pFile == nullptr || !(iMode & RageFile::WRITE) )
			return pFile;
		return new BudgetFile( pFile, g_iBudget );
	}
};

struct FailingDirEntry: public FileDriverEntry
{
	FailingDirEntry(): FileDriverEntry( "failwritedir" ) {}
	RageFileDriver *Create( const CStdString &sRoot ) const override { return new FailingDirDriver( sRoot ); }
} const g_DirEntry;

struct FailingEntry: public FileDriverEntry
{
	FailingEntry(): FileDriverEntry( "failwrite" ) {}
	RageFileDriver *Create( const CStdString & ) const override { return new FailingDriver; }
} const g_Entry;
}

void FailingFileDriver::SetWriteBudget( int iBytes )
{
	g_iBudget = iBytes;
}

void FailingFileDriver::SetReadBudget( int iBytes )
{
	g_iReadBudget = iBytes;
}
