/*
 * Lets the player pick the song group to be used next, or passes straight on when the preference
 * is off. Init sorts the listed songs into groups and builds the actors; each move in the group
 * list is followed by AfterChange, which brings banner, titles and count into line. The selected
 * row links everything: the same index addresses m_asGroupNames, m_aGroupSongs and the music list,
 * with 0 standing for all music. Start stores the group in GAMESTATE and posts SM_BeginFadingOut,
 * which starts the transition to the next screen.
 */
#include "core/global.h"
#include "menus/ScreenSelectGroup.h"
#include "menus/ThemeGraphic.h"
#include "actors/ActorUtil.h"
#include "charts/Style.h"
#include "config/PrefsManager.h"
#include "core/RageLog.h"
#include "core/RageUtil.h"
#include "display/RageTextureID.h"
#include "engine/ScreenManager.h"
#include "gamestate/GameState.h"
#include "gamestate/UnlockManager.h"
#include "songs/Song.h"
#include "songs/SongManager.h"
#include "songs/SongUtil.h"
#include "sound/GameSoundManager.h"
#include "themes/ThemeManager.h"
#include <set>

REGISTER_SCREEN_CLASS( ScreenSelectGroup );

const char *const ScreenSelectGroup::ALL_MUSIC = "ALL MUSIC";

namespace
{
// Graphics, sounds, the banner size and the sleep come from this group
// whatever the screen's name; positions and commands from the screen's.
const char *const LOOK = "ScreenSelectGroup";

Actor *MakeGraphic( const CStdString &sElement, const CStdString &sName )
{
	return ThemeGraphic::Make( LOOK, sElement, sName );
}

// A null style accepts songs with any steps, and without an unlock manager no song counts as
// locked.
bool Listed( const Song *pSong, const Style *pStyle )
{
	if( pSong->GetEffectiveSelectionMode() == SHOW_NEVER )
		return false;
	if( UNLOCKMAN && UNLOCKMAN->SongIsLocked( pSong ) )
		return false;
	return pStyle == nullptr || pSong->HasStepsTypeForStyle( pStyle );
}
}

ScreenSelectGroup::ScreenSelectGroup( const CStdString &sName ): ScreenWithMenuElements( sName )
{
}

ScreenSelectGroup::~ScreenSelectGroup()
{
	// Without this, the pass-through path would remove and delete children that were never added.
	if( !m_bShown )
		return;
	for( Actor *p: { m_pExplanation, m_pFrame, m_pContents } )
	{
		RemoveChild( p );
		delete p;
	}
	// These are members and must not be deleted, but they are destroyed before the base class is,
	// so they leave its child list first.
	for( Actor *p: { (Actor *) &m_Banner, (Actor *) &m_textNumber, (Actor *) &m_MusicList, (Actor *) &m_GroupList } )
		RemoveChild( p );
}

// Usable only after Init has built the screen, since the three pointers are null until then.
std::vector<Actor *> ScreenSelectGroup::Actors()
{
	return { m_pExplanation, &m_Banner, m_pFrame, &m_textNumber, m_pContents, &m_MusicList, &m_GroupList };
}

void ScreenSelectGroup::BuildGroups( const std::vector<Song *> &vpAll, const Style *pStyle, std::vector<CStdString> &asNames,
	std::vector<std::vector<Song *>> &aSongs )
{
	std::vector<Song *> vpSongs;
	for( Song *pSong: vpAll )
		if( Listed( pSong, pStyle ) )
			vpSongs.push_back( pSong );
	std::set<CStdString> asGroups;
	for( const Song *pSong: vpSongs )
		asGroups.insert( pSong->m_sGroupName );

	// Row 0 exists even when no song is listed, so index 0 stays valid. Songs in groups B, A, B
	// give the names ALL MUSIC, A, B with 3, 1 and 2 songs.
	asNames.assign( 1, ALL_MUSIC );
	asNames.insert( asNames.end(), asGroups.begin(), asGroups.end() );
	aSongs.clear();
	for( size_t g = 0; g < asNames.size(); ++g )
	{
		std::vector<Song *> v;
		for( Song *pSong: vpSongs )
			if( g == 0 || pSong->m_sGroupName == asNames[g] )
				v.push_back( pSong );
		SongUtil::SortSongPointerArrayByTitle( v );
		aSongs.push_back( v );
	}
}

void ScreenSelectGroup::Init()
{
	if( !PREFSMAN->m_bShowSelectGroup )
	{
		// m_bShown stays false on this path, which keeps Move and MenuStart away from lists that
		// were not loaded.
		GAMESTATE->m_sPreferredSongGroup = GROUP_ALL_MUSIC;
		HandleScreenMessage( SM_ToNextScreen );
		return;
	}

	ScreenWithMenuElements::Init();
	m_bShown = true;

	BuildGroups( SONGMAN ? SONGMAN->GetAllSongs() : std::vector<Song *>(), GAMESTATE->GetCurrentStyle(), m_asGroupNames, m_aGroupSongs );

	m_pExplanation = MakeGraphic( "explanation", "Explanation" );
	AddChild( m_pExplanation );
	m_Banner.ScaleToClipped( THEME->GetMetricF( LOOK, "BannerWidth" ), THEME->GetMetricF( LOOK, "BannerHeight" ) );
	m_Banner.SetName( "Banner" );
	AddChild( &m_Banner );
	m_pFrame = MakeGraphic( "frame", "Frame" );
	AddChild( m_pFrame );
	m_textNumber.LoadFromFont( THEME->GetPath( EC_FONTS, LOOK, "num songs" ) );
	m_textNumber.SetName( "Number" );
	AddChild( &m_textNumber );
	m_pContents = MakeGraphic( "contents", "Contents" );
	AddChild( m_pContents );
	m_MusicList.SetName( "MusicList" );
	m_MusicList.Load();
	// One group is added per row, in row order, because AfterChange hands the group list's
	// selection straight to SetGroupNo.
	for( const std::vector<Song *> &v: m_aGroupSongs )
	{
		m_MusicList.AddGroup();
		m_MusicList.AddSongsToGroup( v );
	}
	AddChild( &m_MusicList );
	m_GroupList.SetName( "GroupList" );
	m_GroupList.Load( m_asGroupNames );
	AddChild( &m_GroupList );

	m_soundChange.Load( THEME->GetPath( EC_SOUNDS, LOOK, "change" ), 1000 );
	if( SOUND )
	{
		SOUND->PlayOnceFromAnnouncer( "select group intro" );
		SOUND->PlayMusic( THEME->GetPath( EC_SOUNDS, LOOK, "music" ), true );
	}

	// Fills banner, count and titles for the starting row before the On commands play.
	AfterChange();
	for( Actor *p: Actors() )
		ActorUtil::SetXYAndOnCommand( p, GetName(), this );
	m_GroupList.TweenOnScreen();
	m_MusicList.TweenOnScreen();
	SortByDrawOrder();
}

void ScreenSelectGroup::AfterChange()
{
	const int iSel = m_GroupList.GetSelection();
	m_MusicList.SetGroupNo( iSel );
	if( iSel == 0 )
		m_Banner.LoadAllMusic();
	else
		m_Banner.LoadFromGroup( m_asGroupNames[iSel] );
	m_textNumber.SetText( ssprintf( "%d", (int) m_aGroupSongs[iSel].size() ) );
}

void ScreenSelectGroup::Input( const DeviceInput &DeviceI, InputEventType type, const GameInput &GameI, const MenuInput &MenuI, const StyleInput &StyleI )
{
	if( LOG )
		LOG->Trace( "ScreenSelectGroup::Input()" );
	if( IsTransitioning() )
		return;
	ScreenWithMenuElements::Input( DeviceI, type, GameI, MenuI, StyleI );
}

void ScreenSelectGroup::MenuUp( PlayerNumber pn )
{
	Move( -1 );
}

void ScreenSelectGroup::MenuDown( PlayerNumber pn )
{
	Move( +1 );
}

void ScreenSelectGroup::Move( int iDir )
{
	// After a choice the row must stay put: GAMESTATE already holds the group and the actors are
	// tweening off.
	if( m_bChosen || !m_bShown )
		return;
	if( iDir < 0 )
		m_GroupList.Up();
	else
		m_GroupList.Down();
	AfterChange();
	m_soundChange.PlayRandom();
}

void ScreenSelectGroup::MenuStart( PlayerNumber pn )
{
	if( m_bChosen || !m_bShown )
		return;
	SCREENMAN->PlayStartSound();
	StopTimer();
	m_bChosen = true;
	// The song chosen earlier may lie outside the new group, so it is dropped.
	GAMESTATE->m_pCurSong.Set( nullptr );
	const bool bAll = m_GroupList.GetSelection() == 0;
	// Row 0 is stored as GROUP_ALL_MUSIC, not as the displayed ALL_MUSIC text.
	GAMESTATE->m_sPreferredSongGroup = bAll ? CStdString( GROUP_ALL_MUSIC ) : m_asGroupNames[m_GroupList.GetSelection()];
	if( SOUND )
		SOUND->PlayOnceFromAnnouncer( bAll ? "select group comment all music" : "select group comment general" );
	for( Actor *p: Actors() )
		ActorUtil::OffCommand( *p, GetName() );
	m_GroupList.TweenOffScreen();
	m_MusicList.TweenOffScreen();
	// The delay leaves the Off tweens time to play; a negative metric counts as 0.
	PostScreenMessage( SM_BeginFadingOut, std::max( 0.0f, THEME->GetMetricF( LOOK, "SleepAfterTweenOffSeconds" ) ) );
}

void ScreenSelectGroup::MenuBack( PlayerNumber pn )
{
	Cancel( SM_ToPrevScreen );
}

void ScreenSelectGroup::HandleScreenMessage( ScreenMessage sm )
{
	if( sm == SM_BeginFadingOut )
	{
		StartTransitioning( SM_ToNextScreen );
		return;
	}
	ScreenWithMenuElements::HandleScreenMessage( sm );
}
