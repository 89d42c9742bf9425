/*
 * Creates one text per song in title order and gives each its whole movement in Init, so that
 * Update has only to hide the texts outside the screen. A delayed message, timed by the number of
 * titles, ends the show.
 */
#include "core/global.h"
#include "menus/ScreenMusicScroll.h"
#include "engine/ScreenManager.h"
#include "themes/ScreenDimensions.h"
#include "songs/Song.h"
#include "songs/SongManager.h"
#include "songs/SongUtil.h"
#include "sound/GameSoundManager.h"
#include "themes/ThemeManager.h"

REGISTER_SCREEN_CLASS( ScreenMusicScroll );

static ThemeMetric<float> TEXT_ZOOM( "ScreenMusicScroll", "TextZoom" );
static ThemeMetric<float> SCROLL_DELAY( "ScreenMusicScroll", "ScrollDelay" );
static ThemeMetric<float> SCROLL_SPEED( "ScreenMusicScroll", "ScrollSpeed" );

ScreenMusicScroll::ScreenMusicScroll( const CStdString &sName ): ScreenAttract( sName ) {}

void ScreenMusicScroll::Init()
{
	ScreenAttract::Init();

	std::vector<Song *> vSongs;
	SONGMAN->GetSongs( vSongs );
	SongUtil::SortSongPointerArrayByTitle( vSongs );

	const CStdString sFont = THEME->GetPath( EC_FONTS, "ScreenMusicScroll", "titles" );
	const float fCenterX = ScreenDimensions::GetScreenWidth() / 2;
	for( size_t i = 0; i < vSongs.size(); ++i )
	{
		auto pText = std::make_unique<BitmapText>();
		pText->LoadFromFont( sFont );
		pText->SetText( vSongs[i]->GetDisplayFullTitle(), vSongs[i]->GetTranslitFullTitle() );
		pText->SetDiffuse( SONGMAN->GetSongColor( vSongs[i] ) );
		pText->SetZoom( TEXT_ZOOM );
		pText->SetXY( fCenterX, ScreenDimensions::GetScreenHeight() + 40 );
		// This first tween changes nothing and serves as a wait. With a delay of 0.2, title 10
		// starts after 2 seconds; the second tween then carries it from below the screen to above
		// it.
		pText->BeginTweening( SCROLL_DELAY * i );
		pText->BeginTweening( 2 * SCROLL_SPEED );
		pText->SetXY( fCenterX, -40 );
		AddChild( pText.get() );
		m_Titles.push_back( std::move( pText ) );
	}

	// The transitions are drawn over the titles.
	for( Actor *p: { (Actor *) &m_In, (Actor *) &m_Out } )
	{
		// Removing and adding again moves the actor to the end of the child list.
		RemoveChild( p );
		AddChild( p );
	}

	// Replaces any fade already queued by the base. For 100 titles the new one comes after 0.2 *
	// 100 + 3 = 23 seconds.
	ClearMessageQueue( SM_BeginFadingOut );
	PostScreenMessage( SM_BeginFadingOut, 0.2f * m_Titles.size() + 3.0f );
	if( SOUND )
		SOUND->PlayOnceFromAnnouncer( "music scroll" );
}

void ScreenMusicScroll::Update( float fDeltaTime )
{
	ScreenAttract::Update( fDeltaTime );
	for( auto &p: m_Titles )
	{
		const float fY = p->GetY();
		p->SetVisible( fY > -20 && fY < ScreenDimensions::GetScreenHeight() + 20 );
	}
}
