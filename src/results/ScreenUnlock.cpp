/*
 * Builds the unlock display once, in Init, and leaves its motion to actor commands. The
 * constructor decides whether there is anything to show; if not, it sets m_bLeaving, which stops
 * Init before it uses UNLOCKMAN. Otherwise Init loads the song icons, lets BuildScroll and, in
 * scroll mode 3, BuildClosingList fill the text and icon lists, and only then adds those actors to
 * the frame. The lists own the actors while the frame gets plain pointers, so an actor must stay
 * in its list as long as it is a child.
 */
#include "core/global.h"
#include "results/ScreenUnlock.h"
#include "actors/ActorUtil.h"
#include "config/PrefsManager.h"
#include "core/RageLog.h"
#include "core/RageUtil.h"
#include "engine/ScreenManager.h"
#include "gamestate/UnlockManager.h"
#include "songs/Course.h"
#include "songs/Song.h"
#include "songs/SongManager.h"
#include "themes/ThemeManager.h"

REGISTER_SCREEN_CLASS( ScreenUnlock );

static const ScreenMessage SM_GoToNextScreen = SM_ToNextScreen;
static const char *const GROUP = "ScreenUnlock";

namespace
{
float Metric( const char *szName ) { return THEME->GetMetricF( GROUP, szName ); }

// A song or course entry whose song or course is not installed shows as a
// modifier entry would.
UnlockEntry::Type ShownType( const UnlockEntry &e )
{
	// BuildScroll switches on this result rather than on m_Type, which is why its song and course
	// cases can use their pointers without a null check.
	if( ( e.m_Type == UnlockEntry::TYPE_SONG && e.m_pSong == nullptr ) || ( e.m_Type == UnlockEntry::TYPE_COURSE && e.m_pCourse == nullptr ) )
		return UnlockEntry::TYPE_MODIFIER;
	return e.m_Type;
}

CStdString SongText( const Song *pSong )
{
	CStdString s = pSong->GetDisplayMainTitle();
	if( !pSong->GetDisplaySubTitle().empty() )
		s += "\n" + pSong->GetDisplaySubTitle();
	return s;
}
}

ScreenUnlock::ScreenUnlock( const CStdString &sName ): ScreenAttract( sName )
{
	LOG->Trace( "ScreenUnlock::ScreenUnlock()" );
	// UNLOCKMAN can be null, so it has to be tested before its entries are asked for.
	if( !PREFSMAN->m_bUseUnlockSystem || UNLOCKMAN == nullptr || UNLOCKMAN->GetEntries().empty() )
	{
		m_bLeaving = true;
		PostScreenMessage( SM_GoToNextScreen, 0 );
	}
}

ScreenUnlock::~ScreenUnlock()
{
	// The screen's children are its own: they go before the lists free them.
	RemoveAllChildren();
}

void ScreenUnlock::Init()
{
	ScreenAttract::Init();
	if( m_bLeaving )
		return;
	const std::vector<UnlockEntry> &vEntries = UNLOCKMAN->GetEntries();

	m_textPoints.LoadFromFont( THEME->GetPath( EC_FONTS, "Common", "normal" ) );
	m_textPoints.SetHorizAlign( align_left );

	for( size_t i = 0; i < vEntries.size(); ++i )
	{
		const UnlockEntry &e = vEntries[i];
		if( ShownType( e ) != e.m_Type )
			LOG->Warn( "ScreenUnlock: the %s of unlock entry %d (\"%s\") is not installed; it is shown as a modifier",
				e.m_Type == UnlockEntry::TYPE_SONG ? "song" : "course", (int) i + 1, e.GetName().c_str() );
		if( e.m_pSong == nullptr )
		{
			m_vEntryIcons.emplace_back();
			continue;
		}
		auto pIcon = std::make_unique<Sprite>();
		pIcon->Load( THEME->GetPath( EC_GRAPHICS, GROUP, ssprintf( "%d icon", (int) i + 1 ) ) );
		pIcon->SetName( ssprintf( "Unlock%d", (int) i + 1 ) );
		ActorUtil::SetXYFromMetrics( pIcon.get(), GetName() );
		pIcon->RunCommands( THEME->GetMetricA( GROUP, "UnlockIconCommand" ) );
		// A locked song's icon is loaded and kept in the list as well, but does not become a
		// child. The lock is read once, here, so an entry unlocked later does not add its icon to
		// this screen.
		if( !e.IsLocked() )
			AddChild( pIcon.get() );
		m_vEntryIcons.push_back( std::move( pIcon ) );
	}

	if( THEME->GetMetricI( GROUP, "UnlockTextScroll" ) != 0 )
		BuildScroll( vEntries );
	// The rows go in from last to first, all texts before all icons, so row 1 comes after the
	// later rows among the children.
	for( auto it = m_vScrollTexts.rbegin(); it != m_vScrollTexts.rend(); ++it )
		AddChild( it->get() );
	for( auto it = m_vScrollIcons.rbegin(); it != m_vScrollIcons.rend(); ++it )
		AddChild( it->get() );

	m_textPoints.SetName( "PointsDisplay" );
	const CStdString sType = THEME->GetMetric( GROUP, "TypeOfPointsToDisplay" );
	// A type the metric does not name in one of these spellings stays invalid, and the points text
	// is then left unset.
	UnlockType ut = UNLOCK_INVALID;
	if( sType == "DP" || sType == "Dance" )
		ut = UNLOCK_DANCE_POINTS;
	else if( sType == "AP" || sType == "Arcade" )
		ut = UNLOCK_ARCADE_POINTS;
	else if( sType == "SP" || sType == "Song" )
		ut = UNLOCK_SONG_POINTS;
	if( ut != UNLOCK_INVALID )
		m_textPoints.SetText( ssprintf( "%d", (int) UNLOCKMAN->PointsUntilNextUnlock( ut ) ) );
	m_textPoints.SetZoom( Metric( "PointsZoom" ) );
	ActorUtil::SetXYFromMetrics( &m_textPoints, GetName() );
	AddChild( &m_textPoints );

	// A fade that is already queued would end the screen at its own time, so it is dropped before
	// the one timed by TimeToDisplay is posted.
	ClearMessageQueue( SM_BeginFadingOut );
	PostScreenMessage( SM_BeginFadingOut, Metric( "TimeToDisplay" ) );
	SortByDrawOrder();
}

// The returned pointer stays good while more rows are added: a growing vector moves the
// unique_ptrs, not the actors they own.
BitmapText *ScreenUnlock::AddScrollText( float fX, float fY )
{
	auto p = std::make_unique<BitmapText>();
	p->LoadFromFont( THEME->GetPath( EC_FONTS, GROUP, "text" ) );
	p->SetHorizAlign( align_left );
	p->SetZoom( Metric( "UnlockTextScrollZoom" ) );
	p->SetXY( fX, fY );
	m_vScrollTexts.push_back( std::move( p ) );
	return m_vScrollTexts.back().get();
}

Sprite *ScreenUnlock::AddScrollIcon( int iEntry, float fX, float fY )
{
	auto p = std::make_unique<Sprite>();
	p->Load( THEME->GetPath( EC_GRAPHICS, GROUP, ssprintf( "%d icon", iEntry ) ) );
	p->SetXY( fX, fY );
	const float fSize = Metric( "UnlockTextScrollIconSize" );
	p->ZoomTo( fSize, fSize );
	m_vScrollIcons.push_back( std::move( p ) );
	return m_vScrollIcons.back().get();
}

void ScreenUnlock::BuildScroll( const std::vector<UnlockEntry> &vEntries )
{
	// Mode 1 scrolls the texts alone, 2 puts an icon beside each, and 3 also gathers the last rows
	// and adds the closing list. Mode 0 does not get here, as Init tests for it.
	const int iScroll = THEME->GetMetricI( GROUP, "UnlockTextScroll" );
	const float fX = Metric( "UnlockTextScrollX" ), fStartY = Metric( "UnlockTextScrollStartY" ), fEndY = Metric( "UnlockTextScrollEndY" );
	const float fRows = Metric( "UnlockTextScrollRows" ), fMaxWidth = Metric( "UnlockTextScrollMaxWidth" );
	float fTime = Metric( "TimeToDisplay" );
	if( fTime > 2 )
		fTime -= 1;
	const int N = (int) vEntries.size();
	const float R = fRows;
	// The time one row takes to move up by one line. With 10 entries, 5 rows and 15 seconds it is
	// 1 second: row i starts at i - 1 and travels for 5, so row 10 arrives at 14, inside the
	// display time. Mode 3 divides by 10 + 15 + 4 = 29 instead, leaving time for the closing list.
	const float s = m_fSecondsPerLine = iScroll != 3 ? fTime / ( N + R ) : fTime / ( N + 3 * R + 4 );

	for( int i = 1; i <= N; ++i )
	{
		const UnlockEntry &e = vEntries[i - 1];
		BitmapText *pText = AddScrollText( fX, fStartY );
		switch( ShownType( e ) )
		{
		case UnlockEntry::TYPE_SONG:
			pText->SetMaxWidth( fMaxWidth );
			pText->SetText( SongText( e.m_pSong ) );
			break;
		case UnlockEntry::TYPE_COURSE:
			pText->SetMaxWidth( fMaxWidth );
			pText->SetText( e.m_pCourse->GetDisplayFullTitle() );
			pText->SetDiffuse( RageColor( 0, 1, 0, 1 ) );
			break;
		default:
			pText->SetText( "" );
			pText->SetDiffuse( RageColor( 0.5f, 0, 0, 1 ) );
			break;
		}
		const bool bLocked = e.IsLocked();
		if( bLocked )
		{
			pText->SetText( "???" );
			pText->SetZoomX( 1 );
		}
		else
			pText->SetDiffuse( e.m_pSong ? SONGMAN->GetSongGroupColor( e.m_pSong->m_sGroupName ) : RageColor( 1, 1, 1, 1 ) );

		const float fSleep = ( i - 1 ) * s;
		CStdString sCommand;
		// The last R rows of mode 3 move in two legs. The first runs at the normal speed and ends
		// for all of them at the same moment, N - 0.5 line times in, spread evenly over the path;
		// the second takes them on to the end. With N = 10 and R = 5, row 6 has r = 0.5, starts at
		// 5 and travels 4.5, while row 10 has r = 4.5, starts at 9 and travels 0.5: both stop at
		// 9.5.
		if( iScroll == 3 && i + R > N )
		{
			const float r = R + i - 0.5f - N;
			const float fTargetY = fEndY - ( r / R ) * ( fEndY - fStartY );
			const float a = ( R - r ) * s;
			const float b = ( r + 6 ) * s - a;
			sCommand = ssprintf( "diffusealpha,0;sleep,%f;diffusealpha,1;linear,%f;y,%f;linear,%f;y,%f;linear,0.1;diffusealpha,0",
				fSleep, a, fTargetY, b, fEndY );
			LOG->Trace( "Target Row: %f", r );
			LOG->Trace( "command for icon %d: %s", i, ssprintf( "diffusealpha,0;sleep,%f;diffusealpha,1;linear,%f;y,%f;linear,%f;y,%f;linear,0.1;diffusealpha,0",
				fSleep, a, fTargetY, 2 * b, fEndY ).c_str() );
		}
		else
			sCommand = ssprintf( "diffusealpha,0;sleep,%f;diffusealpha,1;linear,%f;y,%f;linear,0.1;diffusealpha,0", fSleep, s * R, fEndY );
		pText->RunCommands( sCommand );

		if( iScroll >= 2 )
		{
			Sprite *pIcon = AddScrollIcon( i, Metric( "UnlockTextScrollIconX" ), fStartY );
			pIcon->RunCommands( sCommand );
			LOG->Trace( "Added unlock text %d", i );
			// Entry numbers count from 1, so BuildClosingList subtracts 1 to index vEntries.
			if( iScroll == 3 && !bLocked )
				m_viUnlockedEntries.push_back( i );
		}
	}

	if( iScroll == 3 )
		BuildClosingList( vEntries );
}

// The last unlocked songs arrive together and stay, the last one nearest
// the end of the scroll.
void ScreenUnlock::BuildClosingList( const std::vector<UnlockEntry> &vEntries )
{
	const float fX = Metric( "UnlockTextScrollX" ), fStartY = Metric( "UnlockTextScrollStartY" ), fEndY = Metric( "UnlockTextScrollEndY" );
	const float R = Metric( "UnlockTextScrollRows" ), fMaxWidth = Metric( "UnlockTextScrollMaxWidth" );
	const int N = (int) vEntries.size();
	// For a TimeToDisplay above 2 this equals the line time of BuildScroll in mode 3. The two
	// formulas must change together, or the list loses step with the scroll.
	const float s = ( Metric( "TimeToDisplay" ) - 1 ) / ( 3 * R + N + 4 );
	for( int k = 1; k <= R && k <= (int) m_viUnlockedEntries.size(); ++k )
	{
		const int iEntry = m_viUnlockedEntries[m_viUnlockedEntries.size() - k];
		const Song *pSong = vEntries[iEntry - 1].m_pSong;
		// k moves on all the same, so an unlocked course or modifier leaves its place in the list
		// empty.
		if( pSong == nullptr )
			continue;
		BitmapText *pText = AddScrollText( fX, fStartY );
		pText->SetMaxWidth( fMaxWidth );
		pText->SetText( SongText( pSong ) );
		pText->SetDiffuse( SONGMAN->GetSongGroupColor( pSong->m_sGroupName ) );
		Sprite *pIcon = AddScrollIcon( iEntry, Metric( "UnlockTextScrollIconX" ), fStartY );
		// Start and travel times add up to N + 2R - 1 line times for every k, so the rows arrive
		// together. With N = 10 and R = 5, k = 1 starts at 10 and travels 9 to nine tenths of the
		// way, k = 5 starts at 18 and travels 1 to one tenth: both arrive at 19. No fade follows,
		// so they stay.
		const CStdString sCommand = ssprintf( "diffusealpha,0;sleep,%f;diffusealpha,1;linear,%f;y,%f;", ( N + 2 * ( k - 1 ) ) * s,
			( 2 * ( R - k ) + 1 ) * s, fStartY + ( fEndY - fStartY ) * ( R - k + 0.5f ) / R );
		pText->RunCommands( sCommand );
		pIcon->RunCommands( sCommand );
	}
}
