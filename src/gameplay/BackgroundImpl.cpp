/*
 * Plays a song's backgrounds in two layers that follow the music's time, together with danger and
 * dead animations, borders and a brightness overlay. Init loads what outlasts a song; LoadFromSong
 * calls it, clears the previous song and turns the song's changes, or random picks, into sorted
 * lists whose actors are loaded up front. Update then finds the change in force at the current
 * beat and switches actors, letting the old one fade, and DrawPrimitives draws the result. The
 * layers own their actors until Unload deletes them.
 */
#include "core/global.h"
#include "gameplay/BackgroundImpl.h"
#include "actors/ActorUtil.h"
#include "charts/NoteTypes.h"
#include "config/PrefsManager.h"
#include "config/XmlFile.h"
#include "core/RageLog.h"
#include "core/RageUtil.h"
#include "core/RandomGenerator.h"
#include "display/RageTextureID.h"
#include "display/RageTextureManager.h"
#include "gamestate/GameState.h"
#include "gamestate/StatsManager.h"
#include "songs/Song.h"
#include "themes/LuaManager.h"
#include "themes/ScreenDimensions.h"
#include "themes/ThemeManager.h"
#include <algorithm>
#include <cmath>

namespace
{
const float MUSIC_SECONDS_INVALID = -5000;
// Nothing before this beat is ever shown.
const float FIRST_SHOWN_BEAT = -10000;
// A random run never makes more changes than this, whatever its span.
const int MAX_RANDOM_STEPS = 1 << 16;

float Metric( const char *szName ) { return THEME->GetMetricF( "Background", szName ); }

// The effect files read these while they load; empty otherwise.
void SetFileGlobal( int i, const CStdString &s ) { LUA->SetGlobal( ssprintf( "File%d", i ), s ); }
void SetColorGlobals( const CStdString &s1, const CStdString &s2 )
{
	LUA->SetGlobal( "Color1", s1 );
	LUA->SetGlobal( "Color2", s2 );
}
CStdString ColorOrWhite( const CStdString &s ) { return s.empty() ? CStdString( "1,1,1,1" ) : s; }

// The divisor for the music time handed to the actors. With the preference off and a music rate of
// 1.5, 3 seconds of music advance them by 2; with it on they advance by the full 3.
float GetRate()
{
	if( PREFSMAN->m_bRateModsAffectFGChanges.Get() )
		return 1.0f;
	return GAMESTATE->m_SongOptions.m_fMusicRate;
}

typedef void (*ListFn)( const Song *, const CStdString &, std::vector<CStdString> &, std::vector<CStdString> & );

// A song file named with or without its extension: "x" finds "x.avi".
CStdString FindSongFile( const Song *pSong, const CStdString &sName, ListFn pfn, std::initializer_list<const char *> exts )
{
	std::vector<CStdString> vsPaths, vsNames;
	if( !GetExtension( sName ).empty() )
	{
		pfn( pSong, sName, vsPaths, vsNames );
		return vsPaths.empty() ? CStdString() : vsPaths[0];
	}
	// The order of the extensions is their priority: when both x.avi and x.mpg exist, "x" gives
	// x.avi. A name that has an extension is not retried with another.
	for( const char *e: exts )
	{
		pfn( pSong, sName + "." + e, vsPaths, vsNames );
		if( !vsPaths.empty() )
			return vsPaths[0];
	}
	return CStdString();
}

// "Themes/a.png" becomes "/Themes/a.png"; an empty path stays empty, so it still reads as no file.
CStdString Absolute( const CStdString &s ) { return s.empty() || s[0] == '/' ? s : "/" + s; }
}

// The map is keyed by definition, so finding one by its actor takes a linear search. The result
// points into the map and is valid until Unload; null means the actor is not of this layer.
const BackgroundDef *BackgroundImpl::LayerState::FindDef( const Actor *p ) const
{
	for( const auto &it: m_mapLoaded )
		if( it.second == p )
			return &it.first;
	return nullptr;
}

// Needs m_Changes sorted by start beat. The scan runs from the end, so of several changes on one
// beat the last wins: with starts 0, 16, 16 and 32, beat 20 gives index 2. Before the first change
// the result is -1.
int BackgroundImpl::LayerState::FindChangeForBeat( float fBeat ) const
{
	if( m_Changes.empty() || fBeat < m_Changes[0].m_fStartBeat )
		return -1;
	for( int i = (int) m_Changes.size() - 1; i >= 0; --i )
		if( !( m_Changes[i].m_fStartBeat > fBeat ) )
			return i;
	return -1;
}

// The map owns the actors, while m_pCurrent and m_pFading only point at them, so both are cleared
// along with it. The index goes back to -1 so that the next song's first change counts as a
// switch.
void BackgroundImpl::LayerState::Unload()
{
	for( auto &it: m_mapLoaded )
		delete it.second;
	m_mapLoaded.clear();
	m_Changes.clear();
	m_iCurChange = -1;
	m_pCurrent = m_pFading = nullptr;
	m_fFadeSecondsLeft = 0;
}

BackgroundImpl::BackgroundImpl() = default;

// Members are destroyed before the base class, so the frame must let go of the borders and the
// overlay while they still exist.
BackgroundImpl::~BackgroundImpl()
{
	Unload();
	RemoveAllChildren();
}

void BackgroundImpl::LoadTransitions()
{
	ASSERT( m_mapTransitions.empty() );
	std::vector<CStdString> vsPaths, vsNames;
	GetBackgroundTransitions( "", vsPaths, vsNames );
	for( size_t i = 0; i < vsPaths.size(); ++i )
	{
		// Theme files: a broken one is skipped, and its name has no transition.
		XmlNode xml;
		xml.LoadFromFile( vsPaths[i] );
		CStdString sError;
		CStdString sLeaves, sRoot;
		if( xml.m_sName != "BackgroundTransition" )
			sError = "The root element is not \"BackgroundTransition\".";
		else if( !xml.GetAttrValue( "LeavesCommand", sLeaves ) )
			sError = "The LeavesCommand doesn't exist!";
		else if( !xml.GetAttrValue( "RootCommand", sRoot ) )
			sError = "The RootCommand doesn't exist!";
		if( !sError.empty() )
		{
			LOG->Warn( "Background transition \"%s\" skipped: %s", vsPaths[i].c_str(), sError.c_str() );
			continue;
		}
		BackgroundTransition bt;
		bt.cmdLeaves = apActorCommands( new ActorCommands( sLeaves ) );
		bt.cmdRoot = apActorCommands( new ActorCommands( sRoot ) );
		// vsNames runs parallel to vsPaths. The name is the key that a change's m_sTransition is
		// looked up by.
		m_mapTransitions[vsNames[i]] = bt;
	}
}

void BackgroundImpl::Init()
{
	// LoadFromSong calls this for each song. A second pass would trip the assertion in
	// LoadTransitions and add the borders as children again.
	if( m_bInitialized )
		return;
	m_bInitialized = true;
	m_StaticDef = BackgroundDef();

	LoadTransitions();

	m_DangerAll.LoadFromAniDir( THEME->GetPathB( "ScreenGameplay danger all" ) );
	for( int p = 0; p < NUM_PLAYERS; ++p )
		m_DangerPlayer[p].LoadFromAniDir( THEME->GetPathB( ssprintf( "ScreenGameplay danger p%d", p + 1 ) ) );
	for( int p = 0; p < NUM_PLAYERS; ++p )
		m_DeadPlayer[p].LoadFromAniDir( THEME->GetPathB( ssprintf( "ScreenGameplay dead p%d", p + 1 ) ) );

	const RageColor cDark = BrightnessOverlay::GetDarkeningColor( 0, Metric( "ClampOutputPercent" ) );
	const float fLeft = Metric( "LeftEdge" ), fTop = Metric( "TopEdge" );
	const float fRight = Metric( "RightEdge" ), fBottom = Metric( "BottomEdge" );
	const float fWidth = ScreenDimensions::GetScreenWidth(), fHeight = ScreenDimensions::GetScreenHeight();
	// The side borders take the full height and the other two fit between them, so no corner is
	// covered twice. With edges 40, 30, 600 and 450 on a 640 by 480 screen, the left one spans 0
	// to 40 over the full height and the top one 40 to 600, 30 high.
	m_BorderLeft.StretchTo( RectF( 0, 0, fLeft, fHeight ) );
	m_BorderTop.StretchTo( RectF( fLeft, 0, fRight, fTop ) );
	m_BorderRight.StretchTo( RectF( fRight, 0, fWidth, fHeight ) );
	m_BorderBottom.StretchTo( RectF( fLeft, fBottom, fRight, fHeight ) );
	m_pBrightness.reset( new BrightnessOverlay );
	for( Quad *p: { &m_BorderLeft, &m_BorderTop, &m_BorderRight, &m_BorderBottom } )
	{
		p->SetDiffuse( cDark );
		AddChild( p );
	}
	AddChild( m_pBrightness.get() );
}

// The insertion succeeds only for a text not yet in the set. Unload empties the set, so a lasting
// problem is reported again for the next song.
void BackgroundImpl::WarnOnce( const CStdString &s )
{
	if( m_setWarned.insert( s ).second )
		LOG->Warn( "%s", s.c_str() );
}

// The setting file can hold any number: one outside the modes reads as off,
// warned once, rather than indexing past them.
int BackgroundImpl::GetBackgroundMode()
{
	const int iMode = PREFSMAN->m_iBackgroundMode.Get();
	if( iMode < 0 || iMode >= PrefsManager::NUM_BACKGROUND_MODES )
	{
		WarnOnce( ssprintf( "Invalid BackgroundMode: %i", iMode ) );
		return PrefsManager::BGMODE_OFF;
	}
	return iMode;
}

// The later of the last beat and the beat where the music ends: 200 and 216 give 216. A result
// that is not finite becomes 0, and the lower bound keeps the clipping range in FillRandomRun from
// turning inside out.
float BackgroundImpl::GetEndBeat() const
{
	float fEnd = m_pSong->m_fLastBeat;
	const float fMusicEnd = m_pSong->GetBeatFromElapsedTime( m_pSong->m_fMusicLengthSeconds );
	if( std::isfinite( fMusicEnd ) && fMusicEnd > fEnd )
		fEnd = fMusicEnd;
	if( !std::isfinite( fEnd ) )
		fEnd = 0;
	return std::max( fEnd, FIRST_SHOWN_BEAT );
}

// The first hit wins, and the song's own animations, movies and bitmaps are searched before the
// global ones, so a song's file hides a global one of the same name. An empty result means nothing
// was found.
CStdString BackgroundImpl::ResolveFile( const CStdString &sName ) const
{
	if( sName == SONG_BACKGROUND_NAME )
		return m_pSong->HasBackground() ? m_pSong->GetBackgroundPath() : THEME->GetPathG( "Common fallback background", true );

	std::vector<CStdString> vsPaths, vsNames;
	GetSongBGAnimations( m_pSong, sName, vsPaths, vsNames );
	if( !vsPaths.empty() )
		return vsPaths[0];
	CStdString s = FindSongFile( m_pSong, sName, GetSongMovies, { "avi", "mpg", "mpeg" } );
	if( s.empty() )
		s = FindSongFile( m_pSong, sName, GetSongBitmaps, { "png", "jpg", "jpeg", "gif", "bmp" } );
	if( !s.empty() )
		return s;
	GetGlobalBGAnimations( sName, vsPaths, vsNames );
	ActorUtil::NarrowToExactName( BG_ANIMATIONS_FOLDER + sName, vsPaths );
	if( !vsPaths.empty() )
		return vsPaths[0];
	GetGlobalRandomMovies( m_pSong, sName, vsPaths, vsNames, true, true );
	if( !vsPaths.empty() )
		return vsPaths[0];
	return CStdString();
}

// Makes the actor for a definition and stores it in the layer's map. Changes with equal
// definitions share one actor, so a definition already loaded succeeds at once. False means that
// nothing was added.
bool BackgroundImpl::LoadDefinition( int iLayer, const BackgroundDef &def )
{
	LayerState &layer = m_Layers[iLayer];
	if( layer.m_mapLoaded.count( def ) )
		return true;

	CStdString asFiles[2];
	const CStdString *apNames[2] = { &def.m_sFile1, &def.m_sFile2 };
	for( int i = 0; i < 2; ++i )
	{
		SetFileGlobal( i + 1, "" );
		if( apNames[i]->empty() )
		{
			if( i == 0 )
				return false;
			continue;
		}
		CStdString sPath = ResolveFile( *apNames[i] );
		// The first file is required, so failing to find it fails the whole definition. A second
		// file that is named but not found is replaced by a blank picture, and one that is not
		// named stays empty.
		if( sPath.empty() )
		{
			if( i == 0 )
				return false;
			sPath = "Themes/default/Graphics/_blank.png";
		}
		asFiles[i] = Absolute( sPath );
	}

	CStdString sEffect = def.m_sEffect;
	// Without a named effect the type of the first file decides: a movie or bitmap gets
	// EFFECT_STRETCH_NORMAL, a directory or model EFFECT_UPPER_LEFT. Other types fail the load.
	if( sEffect.empty() )
	{
		switch( ActorUtil::GetFileType( asFiles[0] ) )
		{
		case ActorUtil::FT_Actor:
		case ActorUtil::FT_Directory:
		case ActorUtil::FT_Xml:
		case ActorUtil::FT_Model:
			sEffect = EFFECT_UPPER_LEFT;
			break;
		case ActorUtil::FT_Bitmap:
		case ActorUtil::FT_Sprite:
		case ActorUtil::FT_Movie:
			sEffect = EFFECT_STRETCH_NORMAL;
			break;
		default:
			WarnOnce( ssprintf( "Unknown file extension: '.%s'", GetExtension( asFiles[0] ).c_str() ) );
			return false;
		}
	}

	std::vector<CStdString> vsPaths, vsNames;
	GetBackgroundEffects( sEffect, vsPaths, vsNames );
	// Exactly one match is required. Otherwise EFFECT_CENTERED is tried in its place, and the load
	// fails if that does not give a single match either.
	if( vsPaths.size() != 1 )
	{
		WarnOnce( ssprintf( vsPaths.empty() ? "BackgroundEffect '%s' is missing." : "BackgroundEffect '%s' has more than one match.", sEffect.c_str() ) );
		sEffect = EFFECT_CENTERED;
		GetBackgroundEffects( sEffect, vsPaths, vsNames );
		if( vsPaths.size() != 1 )
		{
			WarnOnce( ssprintf( "BackgroundEffect '%s' is missing.", sEffect.c_str() ) );
			return false;
		}
	}

	// The paths are published only here, past the last early return, so a failed load leaves none
	// behind in the globals. MakeActor has to run before they are cleared again.
	for( int i = 0; i < 2; ++i )
		SetFileGlobal( i + 1, asFiles[i] );
	SetColorGlobals( ColorOrWhite( def.m_sColor1 ), ColorOrWhite( def.m_sColor2 ) );
	Actor *pActor = ActorUtil::MakeActor( RageTextureID( Absolute( vsPaths[0] ) ) );
	layer.m_mapLoaded[def] = pActor;
	for( int i = 0; i < 2; ++i )
		SetFileGlobal( i + 1, "" );
	SetColorGlobals( "", "" );
	return true;
}

// The pool is a ring: the front entry moves to the back, so A, B, C are dealt as A, B, C, A. The
// effect is put on the returned copy, not on the pool's entry. An empty definition means no pick;
// one that failed to load has still moved back, so the next call tries another.
BackgroundDef BackgroundImpl::TakeRandomDefinition( int iLayer, const CStdString &sEffect )
{
	if( GetBackgroundMode() == PrefsManager::BGMODE_OFF || m_RandomDefs.empty() )
		return BackgroundDef();
	BackgroundDef def = m_RandomDefs.front();
	m_RandomDefs.pop_front();
	m_RandomDefs.push_back( def );
	if( !sEffect.empty() )
		def.m_sEffect = sEffect;
	if( !LoadDefinition( iLayer, def ) )
	{
		WarnOnce( ssprintf( "The random background \"%s\" could not be loaded.", def.m_sFile1.c_str() ) );
		return BackgroundDef();
	}
	return def;
}

// InitState resets a whole tree, but a frame plays only its own "Init": each
// actor of the tree plays its own again (children first, as when loaded), so
// a layer placed by its InitCommand keeps its place at every change.
static void PlayInitOnTree( Actor *pActor )
{
	if( const ActorFrame *pFrame = dynamic_cast<const ActorFrame *>( pActor ) )
		for( Actor *p: pFrame->GetChildren() )
			PlayInitOnTree( p );
	pActor->PlayCommand( "Init" );
}

static bool IsEmpty( const BackgroundDef &def ) { return def.m_sFile1.empty() && def.m_sFile2.empty(); }

// Adds random picks to the first layer in two passes: one every 16 beats, then one at each tempo
// change that falls on a multiple of 4 beats. A run from 0 to 40 with a tempo change at 20 gets
// picks at 0, 16, 32 and 20. They are appended in that order, so the caller has to sort
// afterwards.
void BackgroundImpl::FillRandomRun( float fFirstBeat, float fEndBeat, const BackgroundChange &change )
{
	// Song files give any beats: clip the run to what can show, and count
	// its steps with an integer so huge beats still end the loop.
	const float fLast = GetEndBeat();
	const auto Clip = [fLast]( float f ) { return std::isnan( f ) ? FIRST_SHOWN_BEAT : std::min( std::max( f, FIRST_SHOWN_BEAT ), fLast ); };
	const double fFirst = Clip( fFirstBeat ), fEnd = Clip( fEndBeat );
	std::vector<BackgroundChange> &vChanges = m_Layers[0].m_Changes;

	// 65536 steps of 16 beats reach 1048576 beats past the start at most.
	for( int k = 0; k < MAX_RANDOM_STEPS; ++k )
	{
		const double fBeat = fFirst + 16.0 * k;
		if( !( fBeat < fEnd ) )
			break;
		const BackgroundDef def = TakeRandomDefinition( 0, change.m_def.m_sEffect );
		// A failed pick leaves a gap, and the change before it simply stays in force longer.
		if( IsEmpty( def ) )
			continue;
		BackgroundChange c = change;
		c.m_def = def;
		c.m_fStartBeat = (float) fBeat;
		vChanges.push_back( c );
	}

	// Compared in whole rows, with the end row excluded: a tempo change exactly there lies outside
	// this run.
	const long long iFirstRow = llround( fFirst * ROWS_PER_BEAT ), iEndRow = llround( fEnd * ROWS_PER_BEAT );
	for( const BPMSegment &seg: m_pSong->m_Timing.m_BPMSegments )
	{
		if( seg.m_iStartRow % ( 4 * ROWS_PER_BEAT ) != 0 || seg.m_iStartRow < iFirstRow || seg.m_iStartRow >= iEndRow )
			continue;
		const BackgroundDef def = TakeRandomDefinition( 0, change.m_def.m_sEffect );
		if( IsEmpty( def ) )
			continue;
		BackgroundChange c = change;
		c.m_def.m_sFile1 = def.m_sFile1;
		c.m_def.m_sFile2 = def.m_sFile2;
		c.m_fStartBeat = NoteRowToBeat( seg.m_iStartRow );
		vChanges.push_back( c );
	}
}

void BackgroundImpl::LoadFromSong( const Song *pSong )
{
	Init();
	Unload();
	if( pSong == nullptr )
		return;
	m_pSong = pSong;
	m_StaticDef.m_sFile1 = SONG_BACKGROUND_NAME;

	// The lists stay empty, which UpdateCurrentChange accepts, and DrawPrimitives draws nothing at
	// this brightness.
	if( PREFSMAN->m_fBGBrightness.Get() == 0 )
		return;

	std::vector<CStdString> vsPaths, vsNames;
	switch( GetBackgroundMode() )
	{
	case PrefsManager::BGMODE_ANIMATIONS:
		GetGlobalBGAnimations( "", vsPaths, vsNames );
		break;
	case PrefsManager::BGMODE_RANDOMMOVIES:
		GetGlobalRandomMovies( pSong, "", vsPaths, vsNames, true, true );
		break;
	default:
		break;
	}
	// Shuffled before the cut below, so a limit of 5 on 20 names keeps a random five and not the
	// first five. A negative limit counts as 0.
	for( int i = (int) vsNames.size() - 1; i > 0; --i )
		std::swap( vsNames[i], vsNames[g_RandomNumberGenerator( i + 1 )] );
	const int iMax = std::max( 0, PREFSMAN->m_iNumBackgrounds.Get() );
	if( (int) vsNames.size() > iMax )
		vsNames.resize( iMax );
	for( const CStdString &s: vsNames )
	{
		BackgroundDef def;
		def.m_sFile1 = s;
		m_RandomDefs.push_back( def );
	}

	// The policy applies to the textures loaded from here on and is put back near the end. A
	// return added in between would leave it changed for everything loaded later.
	const TexturePolicy oldPolicy = TEXTUREMAN->GetDefaultPolicy();
	TEXTUREMAN->SetDefaultPolicy( TEX_VOLATILE );

	// Scales a full screen to the area between the borders: edges 40 and 600 on a width of 640
	// give 560 / 640 = 0.875.
	const float fZoomX = ( Metric( "RightEdge" ) - Metric( "LeftEdge" ) ) / ScreenDimensions::GetScreenWidth();
	const float fZoomY = ( Metric( "BottomEdge" ) - Metric( "TopEdge" ) ) / ScreenDimensions::GetScreenHeight();

	if( pSong->HasBackgroundChanges() )
	{
		for( int i = 0; i < 2; ++i )
		{
			// The change is taken by value, because the fallback below rewrites its definition and
			// the song's own list must stay as it is.
			for( BackgroundChange change: pSong->GetBackgroundChanges( (BackgroundLayer) i ) )
			{
				// A nameless change fails to load like a missing file: on
				// the first layer it shows a random or the still background.
				BackgroundDef &def = change.m_def;
				// A random marker is passed through without loading, since it names no file; those
				// on the first layer are expanded further down.
				if( def.m_sFile1 != RANDOM_BACKGROUND_NAME && !m_Layers[i].m_mapLoaded.count( def ) && !LoadDefinition( i, def ) && i == 0 )
				{
					def = TakeRandomDefinition( 0, "" );
					if( IsEmpty( def ) )
						def = m_StaticDef;
				}
				if( !IsEmpty( def ) )
					m_Layers[i].m_Changes.push_back( change );
			}
		}
	}
	else
	{
		// A song without changes gets random picks from its first beat to its last, then the still
		// background. With an empty pool only the still one remains.
		FillRandomRun( pSong->m_fFirstBeat, pSong->m_fLastBeat, BackgroundChange() );
		BackgroundChange c;
		c.m_def = m_StaticDef;
		c.m_fStartBeat = pSong->m_fLastBeat;
		m_Layers[0].m_Changes.push_back( c );
	}

	// The test of the first entry just below relies on this order.
	for( LayerState &layer: m_Layers )
		SortBackgroundChanges( layer.m_Changes );

	std::vector<BackgroundChange> &vChanges0 = m_Layers[0].m_Changes;
	// Covers the time before beat 0: if the first change starts at beat 0 or later, the still
	// background goes in front of it. This also ensures that the list is not empty.
	if( vChanges0.empty() || vChanges0[0].m_fStartBeat >= 0 )
	{
		BackgroundChange c;
		c.m_def = m_StaticDef;
		c.m_fStartBeat = FIRST_SHOWN_BEAT;
		vChanges0.insert( vChanges0.begin(), c );
	}

	// The still background is loaded only if some change shows it, which includes those added
	// above.
	bool bShowsStatic = false;
	for( const LayerState &layer: m_Layers )
		for( const BackgroundChange &c: layer.m_Changes )
			bShowsStatic |= c.m_def == m_StaticDef;
	if( bShowsStatic && !LoadDefinition( 0, m_StaticDef ) )
		WarnOnce( "The still background could not be loaded." );

	for( size_t i = 0; i < vChanges0.size(); )
	{
		if( vChanges0[i].m_def.m_sFile1 != RANDOM_BACKGROUND_NAME )
		{
			++i;
			continue;
		}
		// A copy, because the erase removes the element and FillRandomRun grows the same vector.
		const BackgroundChange change = vChanges0[i];
		// The last run ends where the song does.
		const float fEnd = i + 1 < vChanges0.size() ? vChanges0[i + 1].m_fStartBeat : GetEndBeat();
		vChanges0.erase( vChanges0.begin() + i );
		FillRandomRun( change.m_fStartBeat, fEnd, change );
	}
	// Every change left names what it shows; one that does not could only
	// show nothing, so it is dropped with the warning.
	const size_t iBefore = vChanges0.size();
	vChanges0.erase( std::remove_if( vChanges0.begin(), vChanges0.end(),
		[]( const BackgroundChange &c ) { return c.m_def.m_sFile1.empty(); } ), vChanges0.end() );
	if( vChanges0.size() != iBefore )
		WarnOnce( "A BGChange has an empty name!" );
	// The random runs were appended at the end, and FindChangeForBeat needs the list in order of
	// beats.
	SortBackgroundChanges( vChanges0 );

	for( BGAnimation *p: { &m_DangerAll, &m_DangerPlayer[0], &m_DangerPlayer[1], &m_DeadPlayer[0], &m_DeadPlayer[1] } )
	{
		p->SetXY( Metric( "LeftEdge" ), Metric( "TopEdge" ) );
		p->SetZoomX( fZoomX );
		p->SetZoomY( fZoomY );
	}
	for( BGAnimation *p: { &m_DangerPlayer[0], &m_DangerPlayer[1], &m_DeadPlayer[0], &m_DeadPlayer[1] } )
	{
		p->FinishTweening();
		p->PlayCommand( "On" );
	}

	TEXTUREMAN->SetDefaultPolicy( oldPolicy );
	// Comes after the last load, so it reaches every actor of the first layer.
	for( auto &it: m_Layers[0].m_mapLoaded )
		it.second->RunCommands( CStdString( "effectclock,music" ) );
}

// Drops what belongs to one song. The transitions, the danger and dead animations and the borders
// stay, as Init loads them just once.
void BackgroundImpl::Unload()
{
	for( LayerState &layer: m_Layers )
		layer.Unload();
	m_pSong = nullptr;
	m_fLastMusicSeconds = -9999;
	m_RandomDefs.clear();
	m_setWarned.clear();
}

// Switches a layer to the change in force at the current beat, then advances its actors by the
// music time passed. The index is looked up afresh each time, so a jump back in the music switches
// to an earlier change just as well.
void BackgroundImpl::UpdateCurrentChange( int iLayer, float fLastMusicSeconds, float fMusicSeconds )
{
	ASSERT( fMusicSeconds != MUSIC_SECONDS_INVALID );
	LayerState &layer = m_Layers[iLayer];
	if( layer.m_Changes.empty() )
		return;

	float fBeat, fBPS;
	bool bFreeze;
	m_pSong->m_Timing.GetBeatAndBPSFromElapsedTime( fMusicSeconds, fBeat, fBPS, bFreeze );
	const float fRate = GetRate();
	float fDelta = fMusicSeconds - fLastMusicSeconds;

	const int iIndex = layer.FindChangeForBeat( fBeat );
	if( iIndex != -1 && iIndex != layer.m_iCurChange )
	{
		const BackgroundChange &change = layer.m_Changes[iIndex];
		LOG->Trace( "old bga %d -> new bga %d, %f, %f", layer.m_iCurChange, iIndex, change.m_fStartBeat, fBeat );
		const BackgroundChange oldChange = layer.m_iCurChange == -1 ? BackgroundChange() : layer.m_Changes[layer.m_iCurChange];
		// Stored before the lookup, so a change whose actor is missing warns once and not at each
		// update. The previous background then stays on.
		layer.m_iCurChange = iIndex;

		const auto it = layer.m_mapLoaded.find( change.m_def );
		if( it == layer.m_mapLoaded.end() )
		{
			std::unique_ptr<XmlNode> pNode( change.m_def.CreateNode() );
			XmlWriteOptions opts;
			opts.m_bWriteLineBreaks = opts.m_bWriteTabs = false;
			LOG->Warn( "Tried to switch to a background that was never loaded\n%s", pNode->GetXML( opts ).c_str() );
			return;
		}

		layer.m_pFading = layer.m_pCurrent;
		layer.m_pCurrent = it->second;
		// Changes with equal definitions share an actor. Kept as both current and fading, it would
		// be updated and drawn twice a frame. It is still restarted below.
		if( layer.m_pFading == layer.m_pCurrent )
		{
			layer.m_pFading = nullptr;
			LOG->Trace( "bg didn't actually change.  Ignoring." );
		}
		else if( layer.m_pFading )
		{
			layer.m_pFading->PlayCommand( "LoseFocus" );
			const auto t = m_mapTransitions.find( change.m_sTransition );
			if( !change.m_sTransition.empty() && t != m_mapTransitions.end() )
			{
				layer.m_pFading->RunCommandsOnLeaves( *t->second.cmdLeaves );
				layer.m_pFading->RunCommands( t->second.cmdRoot );
			}
		}

		Actor *pCur = layer.m_pCurrent;
		// The actor may have been shown earlier in the song, so leftover tweens and state are
		// cleared before its commands run. The order matters: InitState after the commands would
		// undo what they set.
		pCur->StopTweening();
		pCur->InitState();
		pCur->SetUpdateRate( change.m_fRate );
		// The colours are in place only while these commands run, just as they were while the
		// actor was loaded.
		SetColorGlobals( ColorOrWhite( change.m_def.m_sColor1 ), ColorOrWhite( change.m_def.m_sColor2 ) );
		PlayInitOnTree( pCur );
		for( const char *sz: { "On", "GainFocus" } )
			pCur->PlayCommand( sz );
		SetColorGlobals( "", "" );

		// The fading actor runs at the rate of its own change, so 2 seconds of tweens at rate 0.5
		// take 4 seconds. A rate of 0 or less ends the fade at the next step instead of dividing
		// by it.
		layer.m_fFadeSecondsLeft = layer.m_pFading && oldChange.m_fRate > 0 ? layer.m_pFading->GetTweenTimeLeft() / oldChange.m_fRate : 0;
		// The new actor is advanced from the start of its change, not from the last update: a
		// change due at second 10 and noticed at 10.02 begins 0.02 in. After a jump into its
		// middle it catches up in the same way.
		fDelta = fMusicSeconds - m_pSong->GetElapsedTimeFromBeat( change.m_fStartBeat );
	}

	if( layer.m_pFading )
	{
		layer.m_fFadeSecondsLeft -= fDelta;
		if( layer.m_fFadeSecondsLeft < 0 )
		{
			layer.m_pFading = nullptr;
			layer.m_fFadeSecondsLeft = 0;
		}
	}

	float fUpdate = fDelta / fRate;
	// A jump back in the music holds the actors still for this update instead of passing them
	// negative time. The negated test also turns a value that is not a number into 0.
	if( !( fUpdate > 0 ) )
		fUpdate = 0;
	if( layer.m_pCurrent )
		layer.m_pCurrent->Update( fUpdate );
	if( layer.m_pFading )
		layer.m_pFading->Update( fUpdate );
}

bool BackgroundImpl::IsDangerPlayerVisible( PlayerNumber pn ) { return GAMESTATE->IsPlayerInDanger( pn ); }
bool BackgroundImpl::IsDeadPlayerVisible( PlayerNumber pn ) { return GAMESTATE->IsPlayerDead( pn ); }

bool BackgroundImpl::IsDangerAllVisible() const
{
	for( int p = 0; p < NUM_PLAYERS; ++p )
		if( GAMESTATE->GetPlayerFailType( (PlayerNumber) p ) == SongOptions::FAIL_OFF )
			return false;
	if( !PREFSMAN->m_bShowDanger.Get() )
		return false;
	bool bAllExhausted = true, bAny = false;
	FOREACH_EnabledPlayer( pn )
	{
		bAny = true;
		if( !STATSMAN || !STATSMAN->m_CurStageStats.m_player[pn].bLifeExhausted )
			bAllExhausted = false;
	}
	// Hidden once each enabled player's life is exhausted. With no player enabled bAllExhausted is
	// still true, hence the check of bAny.
	if( bAny && bAllExhausted )
		return false;
	if( !GAMESTATE->AllAreInDangerOrWorse() )
		return false;
	if( THEME->GetMetricB( "Background", "BlinkDangerAll" ) )
	{
		// Shown in the first half of each second: at 12.3 yes, at 12.7 no.
		const float f = Actor::GetProgramTime();
		return f - std::floor( f ) < 0.5f;
	}
	return true;
}

void BackgroundImpl::Update( float fDeltaTime )
{
	// The layers' actors are not children of this frame. They move with the music's time below,
	// not with fDeltaTime.
	ActorFrame::Update( fDeltaTime );
	// The danger and dead animations advance only while visible, so a blinking one stands still in
	// its hidden half.
	if( IsDangerAllVisible() )
		m_DangerAll.Update( fDeltaTime );
	for( int p = 0; p < NUM_PLAYERS; ++p )
	{
		if( IsDangerPlayerVisible( (PlayerNumber) p ) )
			m_DangerPlayer[p].Update( fDeltaTime );
		if( IsDeadPlayerVisible( (PlayerNumber) p ) )
			m_DeadPlayer[p].Update( fDeltaTime );
	}
	const float fMusicSeconds = GAMESTATE->m_fMusicSeconds;
	if( m_pSong )
		for( int i = 0; i < 2; ++i )
			UpdateCurrentChange( i, m_fLastMusicSeconds, fMusicSeconds );
	// Stored after both layers have run, so they measure from the same moment.
	m_fLastMusicSeconds = fMusicSeconds;
}

void BackgroundImpl::DrawPrimitives()
{
	if( PREFSMAN->m_fBGBrightness.Get() == 0 )
		return;
	const bool bDangerAll = IsDangerAllVisible();
	if( bDangerAll )
		m_DangerAll.Draw();
	// An opaque danger animation would cover the layers, so they and the players' animations are
	// skipped.
	if( !bDangerAll || !THEME->GetMetricB( "Background", "DangerAllIsOpaque" ) )
	{
		for( const LayerState &layer: m_Layers )
		{
			// The fading actor is drawn second and so lies on top, uncovering the new one as it
			// goes.
			if( layer.m_pCurrent )
				layer.m_pCurrent->Draw();
			if( layer.m_pFading )
				layer.m_pFading->Draw();
		}
		for( int p = 0; p < NUM_PLAYERS; ++p )
		{
			if( IsDangerPlayerVisible( (PlayerNumber) p ) )
				m_DangerPlayer[p].Draw();
			if( IsDeadPlayerVisible( (PlayerNumber) p ) )
				m_DeadPlayer[p].Draw();
		}
	}
	// The children come last, so the borders cover whatever reaches past the edges.
	ActorFrame::DrawPrimitives();
}
