/*
 * Shows the lamps as a picture on an LCD. Set reduces the state to 16 bits and stores them under a
 * mutex; the thread copies that word, draws a full picture from it and writes it to the device.
 * Only the latest word is kept, so a change undone between two frames is not shown. A failed write
 * clears m_bConnected, which ends the thread and makes Set stop storing.
 */
#include "core/global.h"
#include "arch/Lights/LightsDriver_G15.h"
#include "core/RageLog.h"
#include "io/G15.h"
#include <cstring>
#include <unistd.h>

REGISTER_LIGHTS_DRIVER_CLASS( G15 );

namespace
{
RageMutex &G15LightMutex()
{
	static RageMutex m( "G15LightMutex" );
	return m;
}

// Flips pixels rather than setting them, so lines and arrows inside a box stay visible in reverse.
// The picture holds one byte per pixel, 0 or 1.
void InvertBox( uint8_t *pData, int rStart, int cStart, int width, int length )
{
	ASSERT( rStart+length <= 43 );
	ASSERT( cStart+width <= 160 );
	ASSERT( pData );
	for( int r = rStart; r < rStart + length; ++r )
		for( int c = cStart; c < cStart + width; ++c )
			pData[r * G15::WIDTH + c] ^= 1;
}

// Top row, left column, width and height in pixels. The first box below, { 15, 84, 12, 13 },
// covers rows 15 to 27 and columns 84 to 95, just inside the grid lines at rows 14 and 28 and
// columns 83 and 96.
struct Box { int r, c, w, h; };
// The arrow cells of the two pads: left, right, up, down of each.
const Box g_ArrowBoxes[8] =
{
	{ 15, 84, 12, 13 }, { 15, 110, 12, 13 }, { 0, 97, 12, 14 }, { 29, 97, 12, 14 },
	{ 15, 123, 12, 13 }, { 15, 148, 12, 13 }, { 0, 135, 12, 14 }, { 29, 135, 12, 14 },
};

// A small arrow in the middle of a cell: a shaft along (dx, dy) and a head
// of three pixels across at its tip.
void DrawArrow( uint8_t *p, const Box &b, int dx, int dy )
{
	// For the first cell with direction (-1, 0) the centre is row 21, column 90. The shaft covers
	// columns 87 to 93 and the head crosses it at column 88, rows 20 to 22.
	const int cr = b.r + b.h / 2, cc = b.c + b.w / 2;
	for( int i = -3; i <= 3; ++i )
		p[( cr + i * dy ) * G15::WIDTH + cc + i * dx] = 1;
	for( int i = -1; i <= 1; ++i )
		p[( cr + 2 * dy + i * ( dy == 0 ) ) * G15::WIDTH + cc + 2 * dx + i * ( dx == 0 )] = 1;
}

void DrawBackground( uint8_t *p )
{
	memset( p, 0, G15::WIDTH * G15::HEIGHT );
	// Grid of the two cross-shaped pads right of column 83.
	for( int c: { 83, 96, 109, 122, 134, 147 } )
		for( int r = 0; r < G15::HEIGHT; ++r )
			p[r * G15::WIDTH + c] = 1;
	for( int r: { 14, 28 } )
		for( int c = 83; c < G15::WIDTH; ++c )
			p[r * G15::WIDTH + c] = 1;
	// In the order of g_ArrowBoxes, so i % 4 gives the direction for both pads.
	const int dirs[4][2] = { { -1, 0 }, { 1, 0 }, { 0, -1 }, { 0, 1 } };
	for( int i = 0; i < 8; ++i )
		DrawArrow( p, g_ArrowBoxes[i], dirs[i % 4][0], dirs[i % 4][1] );
	// A title bar across the left part.
	for( int c = 2; c < 62; ++c )
		p[2 * G15::WIDTH + c] = p[40 * G15::WIDTH + c] = 1;
}
}

void LightsDriver_G15::DrawPicture( uint16_t iWord, uint8_t *pPicture )
{
	// Drawn afresh each time, because inverting over the last picture would turn lit boxes off
	// again.
	DrawBackground( pPicture );
	// Each bit has a full-height stripe 5 columns wide: bit 3 inverts columns 15 to 19. The last
	// stripe ends at column 79, left of the pads.
	for( int b = 0; b < 16; ++b )
		if( iWord & ( 1 << b ) )
			InvertBox( pPicture, 0, 5 * b, 5, G15::HEIGHT );
	// The upper eight bits also light a pad cell: bit 10 inverts box 2, the up arrow of the first
	// pad.
	for( int b = 8; b < 16; ++b )
		if( iWord & ( 1 << b ) )
		{
			const Box &box = g_ArrowBoxes[b - 8];
			InvertBox( pPicture, box.r, box.c, box.w, box.h );
		}
}

LightsDriver_G15::LightsDriver_G15()
{
	m_pDevice = new G15;
	if( !m_pDevice->Open() )
	{
		if( LOG ) LOG->Warn( "Could not establish a connection with G15." );
		return;
	}
	m_bConnected = true;
	LightsMapper::GetDefaultMapping( "G15", m_Mapping );
	LightsMapper::LoadOutputMapping( "G15", m_Mapping );
	// A picture with all lamps off goes out before the thread exists, so the device has one writer
	// at a time.
	uint8_t picture[G15::WIDTH * G15::HEIGHT];
	DrawPicture( 0, picture );
	m_pDevice->Write( picture );
	m_iOutput = 0;
	m_bStop = false;
	m_Thread.SetName( "G15 LCD Thread" );
	m_Thread.Create( Thread_Start, this );
}

LightsDriver_G15::~LightsDriver_G15()
{
	// The thread sees this at its next loop test, after a write and a 50 ms sleep at most. It must
	// be gone before the last picture is written and the device deleted.
	m_bStop = true;
	if( m_Thread.IsCreated() )
	{
		if( LOG ) LOG->Trace( "Shutting down G15 thread..." );
		m_Thread.Wait();
		if( LOG ) LOG->Trace( "G15 thread shut down." );
	}
	if( m_bConnected )
	{
		uint8_t picture[G15::WIDTH * G15::HEIGHT];
		DrawPicture( 0, picture );
		m_pDevice->Write( picture );
	}
	delete m_pDevice;
}

void LightsDriver_G15::Set( const LightsState *ls )
{
	if( !m_bConnected )
	{
		m_bStop = true;
		return;
	}
	const uint16_t iWord = uint16_t( m_Mapping.GetOutput( *ls, false ) & 0xFFFF );
	// Taken after the mapping is worked out, so the thread waits only for the store.
	LockMut( G15LightMutex() );
	m_iOutput = iWord;
}

void LightsDriver_G15::Thread()
{
	uint8_t picture[G15::WIDTH * G15::HEIGHT];
	while( !m_bStop && m_bConnected )
	{
		uint16_t iWord;
		{
			LockMut( G15LightMutex() );
			iWord = m_iOutput;
		}
		DrawPicture( iWord, picture );
		const bool bOK = m_pDevice->Write( picture );
		// Limits the display to 20 pictures a second.
		usleep( 50 * 1000 );
		if( !bOK )
		{
			if( LOG ) LOG->Warn( "Lost connection with G15 LCD." );
			m_bConnected = false;
		}
	}
}
