/*
 * Builds and runs the frame that menu screens share, with theme metrics deciding which optional
 * parts a screen has. Init creates the actors, sorts them and starts the opening transition; the
 * first Update then loads the lights chart and starts sound and music. Later updates blink the
 * cabinet lights along that chart. A screen leaves through StartTransitioning, which sends the
 * elements off first, or through Cancel, which leaves them in place. Timer, help and card displays
 * come from the functions in MENUELEMENTS(), and a part whose function is not set is left out.
 */
#include "core/global.h"
#include "engine/ScreenWithMenuElements.h"
#include "actors/ActorUtil.h"
#include "charts/NoteDataUtil.h"
#include "charts/Steps.h"
#include "charts/Style.h"
#include "core/RageLog.h"
#include "display/RageTextureID.h"
#include "config/PrefsManager.h"
#include "core/RageUtil.h"
#include "engine/ScreenElement.h"
#include "engine/ScreenHooks.h"
#include "engine/ScreenManager.h"
#include "files/RageFileHelpers.h"
#include "gamestate/GameState.h"
#include "input/LightsManager.h"
#include "songs/Song.h"
#include "songs/formats/NotesLoaderJX.h"
#include "sound/GameSoundManager.h"
#include "themes/ThemeManager.h"

namespace
{
// The last lights row examined, shared by every menu screen so that the
// chart goes on where the previous screen left it.
int g_iLastMenuLightsRow = 0;
}

ScreenWithMenuElements::ScreenWithMenuElements( const CStdString &sName ):
	Screen( sName ), PLAY_MUSIC( sName, "PlayMusic" )
{
}

ScreenWithMenuElements::~ScreenWithMenuElements()
{
	// These come from LoadElement and belong to this object. Each is unlinked before it is
	// deleted, and a null pointer means that the element was never loaded.
	for( Actor *p: { m_pHeader, m_pFooter, m_pUnderlay, m_pOverlay } )
	{
		if( p == nullptr )
			continue;
		RemoveChild( p );
		delete p;
	}
	for( Actor *p: m_pStage )
	{
		if( p == nullptr )
			continue;
		RemoveChild( p );
		delete p;
	}
	// From here on actors are only unlinked. They are members or held by members that free them
	// after this body, and the base class must not find them in its child list by then.
	if( m_bStyleIcon )
		RemoveChild( &m_StyleIcon );
	if( m_pTimer )
		RemoveChild( &m_pTimer->GetActor() );
	if( m_pHelp )
		RemoveChild( &m_pHelp->GetActor() );
	for( auto &p: m_pMemoryCardDisplay )
		if( p )
			RemoveChild( p.get() );
	RemoveChild( &m_In );
	RemoveChild( &m_Out );
	RemoveChild( &m_Cancel );
}

// Creates an element, positions it by the metrics of its name and adds it as a child. The caller
// keeps the pointer, and the destructor deletes it by way of the member it was stored in.
Actor *ScreenWithMenuElements::LoadElement( ElementCategory ec, const CStdString &sElement, const CStdString &sName, int iDrawOrder )
{
	Actor *p = ScreenElement::Load( ec, GetName(), sElement, sName );
	p->SetDrawOrder( iDrawOrder );
	ActorUtil::SetXYAndOnCommand( p, GetName(), this );
	AddChild( p );
	return p;
}

void ScreenWithMenuElements::Init()
{
	if( LOG )
		LOG->Trace( "ScreenWithMenuElements::Init()" );
	Screen::Init();
	// The metric is optional, and an empty command means that nothing is run on the first update.
	m_sFirstUpdateCommand = THEME->HasMetric( GetName(), "FirstUpdateCommand" ) ?
		THEME->GetMetric( GetName(), "FirstUpdateCommand" ) : CStdString();

	// A subclass must add its own actors after calling this Init, not before.
	ASSERT( this->m_SubActors.empty() );

	m_pHeader = LoadElement( EC_GRAPHICS, "header", "Header", 0 );

	const Style *pStyle = GAMESTATE ? GAMESTATE->GetCurrentStyle() : nullptr;
	if( GetMetricB( "StyleIcon" ) && pStyle != nullptr )
	{
		m_StyleIcon.SetName( "StyleIcon" );
		m_StyleIcon.Load( RageTextureID( THEME->GetPath( EC_GRAPHICS, "MenuElements", CStdString( "icon " ) + pStyle->m_szName ) ) );
		// The frames of the icon stand for players, so it must not run through them as an
		// animation.
		m_StyleIcon.EnableAnimation( false );
		// One frame per player: the master player's.
		const PlayerNumber pn = GAMESTATE->m_MasterPlayerNumber;
		m_StyleIcon.SetState( pn >= 0 && pn < NUM_PLAYERS ? pn : 0 );
		ActorUtil::SetXYAndOnCommand( &m_StyleIcon, GetName(), this );
		AddChild( &m_StyleIcon );
		m_bStyleIcon = true;
	}

	if( GetMetricB( "ShowStage" ) && pStyle != nullptr )
	{
		// All share the name "Stage", and so one set of metrics.
		for( int s = 0; s < NUM_STAGES; ++s )
			m_pStage[s] = LoadElement( EC_GRAPHICS, "stage " + StageToString( (Stage) s ), "Stage", 0 );
		// All stage graphics have been loaded at the same place. This call leaves at most the
		// current one visible.
		UpdateStage();
	}

	if( GetMetricB( "MemoryCardIcons" ) && MENUELEMENTS().MakeMemoryCardDisplay )
	{
		for( int p = 0; p < NUM_PLAYERS; ++p )
		{
			Actor *pDisplay = MENUELEMENTS().MakeMemoryCardDisplay( (PlayerNumber) p );
			// Ownership is taken at once, before the actor is set up and added as a child.
			m_pMemoryCardDisplay[p].reset( pDisplay );
			pDisplay->SetName( ssprintf( "MemoryCardDisplayP%d", p + 1 ) );
			ActorUtil::SetXYAndOnCommand( pDisplay, GetName(), this );
			AddChild( pDisplay );
		}
	}

	// A screen whose group names no "TimerSeconds" has no timer, as -1.
	m_bTimerEnabled = MENUELEMENTS().MakeTimer && THEME->HasMetric( GetName(), "TimerSeconds" ) &&
		THEME->GetMetricF( GetName(), "TimerSeconds" ) != -1;
	// This flag and m_pTimer go together: the other timer methods test the flag and then use the
	// pointer unchecked.
	if( m_bTimerEnabled )
	{
		m_pTimer.reset( MENUELEMENTS().MakeTimer() );
		Actor &timer = m_pTimer->GetActor();
		timer.SetName( "Timer" );
		if( GetMetricB( "TimerStealth" ) )
			m_pTimer->EnableStealth( true );
		ActorUtil::SetXYAndOnCommand( &timer, GetName(), this );
		// Needs both the flag and the timer object, so it cannot be called earlier. It decides
		// whether the timer really runs.
		ResetTimer();
		AddChild( &timer );
	}

	m_pFooter = LoadElement( EC_GRAPHICS, "footer", "Footer", 0 );

	// Themes without the help group's metrics show no help.
	if( MENUELEMENTS().MakeHelp && THEME->HasMetric( "HelpDisplay", "TipShowTime" ) )
	{
		m_pHelp.reset( MENUELEMENTS().MakeHelp() );
		Actor &help = m_pHelp->GetActor();
		help.SetName( "Help" );
		m_pHelp->Load( "HelpDisplay" );
		ActorUtil::SetXYAndOnCommand( &help, GetName(), this );
		ResetHelpText();
		AddChild( &help );
	}

	m_pUnderlay = LoadElement( EC_BGANIMATIONS, "underlay", "Underlay", -100 );
	m_pOverlay = LoadElement( EC_BGANIMATIONS, "overlay", "Overlay", 100 );

	// The order from back to front is -100 for the underlay, 0 for header, stage and footer, 100
	// for the overlay and 110 for the transitions, which therefore cover everything else here.
	for( Transition *p: { &m_In, &m_Out, &m_Cancel } )
		p->SetDrawOrder( 110 );
	ScreenElement::LoadTransitions( *this, GetName(), m_In, m_Out, m_Cancel );
	SortByDrawOrder();

	m_In.StartTransitioning( SM_InTransitionDone );
}

void ScreenWithMenuElements::Update( float fDeltaTime )
{
	// The chart is loaded before the music starts in UpdateWithoutLights, so the time spent
	// reading the file does not fall after the start of the song.
	if( IsFirstUpdate() )
		LoadLights();
	UpdateWithoutLights( fDeltaTime );
	UpdateLights();
}

void ScreenWithMenuElements::UpdateWithoutLights( float fDeltaTime )
{
	// The first-frame work is done ahead of Screen::Update, so commands started here already take
	// part in this frame's update.
	if( IsFirstUpdate() )
	{
		if( SOUND )
			SOUND->PlayOnceFromAnnouncer( GetName() + " intro" );
		StartPlayingMusic();
		if( !m_sFirstUpdateCommand.empty() )
			RunCommands( m_sFirstUpdateCommand );
	}
	Screen::Update( fDeltaTime );
}

void ScreenWithMenuElements::HandleMessage( const CStdString &sMessage )
{
	if( sMessage == "CurrentSongChanged" )
		UpdateStage();
	// The screen's own message commands still play.
	Screen::HandleMessage( sMessage );
}

// Shows the graphic of the current stage and hides the others. Entries are null when the screen
// shows no stage, and the hidden flag overrides the choice.
void ScreenWithMenuElements::UpdateStage()
{
	const Stage cur = GAMESTATE ? GAMESTATE->GetCurrentStage() : STAGE_INVALID;
	for( int s = 0; s < NUM_STAGES; ++s )
		if( m_pStage[s] != nullptr )
			m_pStage[s]->SetVisible( !m_bStageHidden && s == cur );
}

void ScreenWithMenuElements::HideStageGraphics()
{
	// Kept as a flag because UpdateStage runs again on every song change and would otherwise bring
	// the graphic back.
	m_bStageHidden = true;
	UpdateStage();
}

// Looks for a lights chart next to the screen's music and chooses the lights mode to match it.
// Each early return leaves m_MenuLights unfilled and the lights mode as it was, and UpdateLights
// does nothing while there are no tracks.
void ScreenWithMenuElements::LoadLights()
{
	if( LOG )
		LOG->Trace( "ScreenWithMenuElements::LoadLights()" );
	const CStdString sMusic = THEME->GetPath( EC_SOUNDS, GetName(), "music", true );
	// The chart has the name of the music file with another extension: "menu.ogg" leads to
	// "menu.jx" in the same folder.
	const CStdString sPath = SetExtension( sMusic, "jx" );
	if( sMusic.empty() || !DoesFileExist( sPath ) )
	{
		if( LOG )
			LOG->Trace( "JX file \"%s\" does not exist.", sPath.c_str() );
		return;
	}
	Song song;
	if( !JXLoader::LoadFromJXFile( sPath, song ) )
	{
		if( LOG )
			LOG->Trace( "JX file loading failed. Lights are disabled." );
		return;
	}
	const Steps *pSteps = song.GetClosestSteps( STEPS_TYPE_LIGHTS_CABINET, DIFFICULTY_MEDIUM );
	if( pSteps == nullptr )
	{
		if( LOG )
			LOG->Trace( "JX file \"%s\" has no lights-cabinet charts.", sPath.c_str() );
		return;
	}
	// The song is local and gone when this method returns, so the notes are put into the member.
	pSteps->GetNoteData( m_MenuLights );

	// Notes on the marquee tracks drive every lamp; bass notes alone leave
	// the marquee to chase the beat.
	bool bMarquee = false;
	// The first four tracks are the marquee ones. The search ends at the first of them that holds
	// a note, and the minimum guards against charts with fewer tracks.
	for( int t = 0; t < std::min( 4, m_MenuLights.GetNumTracks() ) && !bMarquee; ++t )
	{
		NoteData::const_iterator begin, end;
		m_MenuLights.GetTapNoteRange( t, 0, MAX_NOTE_ROW, begin, end );
		bMarquee = begin != end;
	}
	if( LIGHTSMAN )
		LIGHTSMAN->SetLightsMode( bMarquee ? LIGHTSMODE_MENU_CABINET : LIGHTSMODE_MENU_BASS );
}

void ScreenWithMenuElements::UpdateLights()
{
	if( LIGHTSMAN == nullptr || !LIGHTSMAN->IsEnabled() || m_MenuLights.GetNumTracks() == 0 )
		return;
	// Turns the beat into a row number and drops the fraction, so a row counts as reached only
	// once the beat has fully got there.
	const int iRow = GAMESTATE ? (int) ( GAMESTATE->m_fLightSongBeat * ROWS_PER_BEAT ) : 0;
	const int iLast = g_iLastMenuLightsRow;
	// Updated before the loop so that every track is checked over the same span, from the last row
	// to the current one. The next frame continues where this one stopped.
	g_iLastMenuLightsRow = iRow;
	// The track number is also the number of the lamp, so tracks beyond the last cabinet light are
	// ignored.
	for( int t = 0; t < std::min( m_MenuLights.GetNumTracks(), (int) NUM_CABINET_LIGHTS ); ++t )
	{
		if( !NoteDataUtil::IsDue( m_MenuLights, t, iLast, iRow, []( const TapNote &tn ) { return tn.type != TapNote::empty; } ) )
			continue;
		LIGHTSMAN->BlinkCabinetLight( (CabinetLight) t );
		// Actors on the lamp's clock pulse with it.
		LIGHTSMAN->PulseActorLight( (CabinetLight) t );
	}
}

void ScreenWithMenuElements::StartPlayingMusic()
{
	if( !PLAY_MUSIC || SOUND == nullptr )
		return;
	const CStdString sPath = THEME->GetPath( EC_SOUNDS, GetName(), "music", true );
	// With an empty path this method makes no sound call, so whatever is playing goes on.
	if( !sPath.empty() )
		SOUND->PlayMusic( sPath );
}

// A metric that the theme does not name counts as false, which lets a screen leave out the options
// it does not want.
bool ScreenWithMenuElements::GetMetricB( const CStdString &sName )
{
	return THEME->HasMetric( GetName(), sName ) && THEME->GetMetricB( GetName(), sName );
}

void ScreenWithMenuElements::ResetHelpText()
{
	if( !m_pHelp )
		return;
	CStdString sText = THEME->HasMetric( GetName(), "HelpText" ) ? THEME->GetMetric( GetName(), "HelpText" ) : CStdString();
	// The theme separates tips with "::", so "Move::Select" becomes two tips, "Move" and "Select".
	sText.Replace( "::", "\n" );
	std::vector<CStdString> asTips;
	split( sText, "\n", asTips, true );
	m_pHelp->SetTips( asTips, asTips );
	m_pHelp->GetActor().PlayCommand( "Changed" );
}

void ScreenWithMenuElements::ResetTimer()
{
	if( !m_bTimerEnabled )
		return;
	const float fSeconds = THEME->GetMetricF( GetName(), "TimerSeconds" );
	const bool bOn = PREFSMAN && PREFSMAN->m_bMenuTimer;
	// Three conditions must hold: a positive time, the timer preference or the screen's
	// "ForceTimer", and no editing. With 30 seconds, the preference off and no "ForceTimer", the
	// timer is there but disabled, and the same goes for 0 seconds.
	if( fSeconds > 0 && ( bOn || GetMetricB( "ForceTimer" ) ) && !SCREENHOOKS().Editing() )
	{
		m_pTimer->SetSeconds( fSeconds );
		m_pTimer->Start();
	}
	else
		m_pTimer->Disable();
}

void ScreenWithMenuElements::StopTimer()
{
	if( m_bTimerEnabled )
		m_pTimer->Stop();
}

// Plays the "Off" command of each element that exists on this screen. It only starts the
// animations, and the caller has to allow time for them.
void ScreenWithMenuElements::TweenOffScreen()
{
	if( m_bTimerEnabled )
	{
		m_pTimer->SetSeconds( 0 );
		m_pTimer->Stop();
		ActorUtil::OffCommand( m_pTimer->GetActor(), GetName() );
	}
	for( auto &p: m_pMemoryCardDisplay )
		if( p )
			ActorUtil::OffCommand( *p, GetName() );
	if( m_pHelp )
		ActorUtil::OffCommand( m_pHelp->GetActor(), GetName() );
	if( m_bStyleIcon )
		ActorUtil::OffCommand( m_StyleIcon, GetName() );
	// Just the current stage's graphic is sent off, since the others are invisible anyway.
	if( GAMESTATE )
		if( Actor *pStage = GetStageGraphic( GAMESTATE->GetCurrentStage() ) )
			ActorUtil::OffCommand( *pStage, GetName() );
	for( Actor *p: { m_pHeader, m_pFooter, m_pUnderlay, m_pOverlay } )
		if( p )
			ActorUtil::OffCommand( *p, GetName() );
	if( SCREENMAN )
		SCREENMAN->PlaySharedBackgroundOffCommand();
}

void ScreenWithMenuElements::StartTransitioning( ScreenMessage smSendWhenDone )
{
	// Must come first, because the wait below is measured from the tweens this call starts.
	TweenOffScreen();
	if( THEME->HasMetric( GetName(), "WaitForChildrenBeforeTweeningOut" ) &&
		THEME->GetMetricB( GetName(), "WaitForChildrenBeforeTweeningOut" ) )
	{
		// Delays the closing so that it ends together with the children. With 1.5 seconds of
		// tweens left and a transition of 0.5 it waits 1 second; if the transition is the longer
		// one, the wait is 0.
		const float fDelay = std::max( 0.0f, GetTweenTimeLeft() - m_Out.GetLengthSeconds() );
		m_Out.SetHibernate( fDelay );
	}
	m_Out.StartTransitioning( smSendWhenDone );
}

void ScreenWithMenuElements::Cancel( ScreenMessage smSendWhenDone )
{
	// A second Back press must not restart the transition or replace the message it is going to
	// send.
	if( m_Cancel.IsTransitioning() )
		return;
	if( THEME->HasMetric( GetName(), "StopMusicOnBack" ) && THEME->GetMetricB( GetName(), "StopMusicOnBack" ) && SOUND )
		SOUND->StopMusic();
	// Stops the countdown so that it does not run on while the screen is closing.
	StopTimer();
	m_Cancel.StartTransitioning( smSendWhenDone );
}

bool ScreenWithMenuElements::IsTransitioning() const
{
	return m_In.IsTransitioning() || m_Out.IsTransitioning() || m_Cancel.IsTransitioning();
}
