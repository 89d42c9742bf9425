/*
 * Plays the current song's lyric list as tweens on two overlaid texts. Each update compares the
 * music second with the start of the one pending line and, once that is due, queues the line's
 * whole life on both texts and moves the index on. Reset measures the theme's commands, whose
 * lengths decide how early a line starts and how long it stays.
 */
#include "core/global.h"
#include "gameplay/LyricDisplay.h"
#include "gamestate/GameState.h"
#include "songs/Song.h"
#include "themes/ScreenDimensions.h"
#include "themes/ThemeManager.h"
#include <algorithm>

// Shared by every lyric display, measured at each reset.
static float g_fTweenInLength = 0, g_fTweenOutLength = 0;

static apActorCommands Command( const char *szName ) { return THEME->GetMetricA( "LyricDisplay", szName ); }

LyricDisplay::LyricDisplay()
{
	for( BitmapText &t: m_textLyrics )
	{
		t.LoadFromFont( THEME->GetPathF( "LyricDisplay text" ) );
		t.SetDiffuse( RageColor( 1, 1, 1, 1 ) );
		AddChild( &t );
	}
	Reset();
}

void LyricDisplay::Reset()
{
	for( BitmapText &t: m_textLyrics )
		t.SetText( "" );
	m_iCurLyricNumber = 0;
	g_fTweenInLength = Actor::GetCommandsLengthSeconds( Command( "InCommand" ) );
	g_fTweenOutLength = Actor::GetCommandsLengthSeconds( Command( "OutCommand" ) );
	// Far enough below zero that negative seconds before the song's start do not count as going
	// back.
	m_fLastSecond = -500;
}

void LyricDisplay::Update( float fDeltaTime )
{
	ActorFrame::Update( fDeltaTime );
	const Song *pSong = GAMESTATE->m_pCurSong.Get();
	if( pSong == nullptr )
		return;

	const float fSeconds = GAMESTATE->m_fMusicSeconds;
	// The music went back: a new song, a restart or a seek.
	if( m_fLastSecond > fSeconds )
		Reset();
	m_fLastSecond = fSeconds;

	const std::vector<LyricSegment> &vLines = pSong->m_LyricSegments;
	if( m_iCurLyricNumber >= (int) vLines.size() )
		return;
	const LyricSegment &line = vLines[m_iCurLyricNumber];
	if( line.m_fStartTime - g_fTweenInLength > fSeconds )
		return;

	const float fEnd = m_iCurLyricNumber + 1 < (int) vLines.size() ?
		vLines[m_iCurLyricNumber + 1].m_fStartTime : pSong->GetElapsedTimeFromBeat( pSong->m_fLastBeat );
	// Lines at 10 s and 12 s with 0.5 s tweens leave 2 - 1 = 1 s to show, or 0.5 s at rate 2.
	float fShowLength = ( fEnd - line.m_fStartTime ) - ( g_fTweenOutLength + g_fTweenInLength );
	fShowLength = std::min( std::max( fShowLength, 0.0f ), 3.0f );
	const float fRate = GAMESTATE->m_SongOptions.m_fMusicRate;
	if( fRate > 0 )
		fShowLength /= fRate;

	CStdString sText = line.m_sLyric;
	sText.Replace( "|", "\n" );
	const RageColor cDim = THEME->GetMetricC( "LyricDisplay", "WipeDimFactor" );
	const apActorCommands cmdIn = Command( "InCommand" ), cmdOut = Command( "OutCommand" );
	for( int i = 0; i < 2; ++i )
	{
		BitmapText &t = m_textLyrics[i];
		t.SetText( sText );
		t.StopTweening();
		// The last line's squeeze must go before measuring; the + 1 keeps the divisor above zero
		// for empty text.
		t.SetZoomX( 1 );
		const float fZoom = ScreenDimensions::GetScreenWidth() / ( t.GetZoomedWidth() + 1 );
		t.SetZoomX( std::min( fZoom, 1.0f ) );

		RageColor c = line.m_Color;
		if( i == 0 )
		{
			c.r *= cDim.r;
			c.g *= cDim.g;
			c.b *= cDim.b;
			c.a *= cDim.a;
		}
		t.SetDiffuse( c );
		if( i == 0 )
			t.SetCrop( 0, 0 );
		else
			t.SetCrop( 2, 1 );
		t.RunCommands( cmdIn );
		t.BeginTweening( 0.75f * fShowLength );
		if( i == 0 )
			t.SetCrop( 0, 1 );
		else
			t.SetCrop( 2, 0 );
		t.BeginTweening( 0.25f * fShowLength );
		t.RunCommands( cmdOut );
	}
	// One line starts per update, so after a jump forward the overdue lines replace each other on
	// successive frames.
	++m_iCurLyricNumber;
}
