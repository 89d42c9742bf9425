#include "core/global.h"
#include "engine/ScreenWithMenuElements.h"
#include "actors/ActorUtil.h"
#include "core/RageLog.h"
#include "display/RageTextureID.h"
#include "config/PrefsManager.h"
#include "core/RageUtil.h"
#include "engine/ScreenElement.h"
#include "engine/ScreenHooks.h"
#include "engine/ScreenManager.h"
#include "sound/GameSoundManager.h"
#include "themes/ThemeManager.h"

ScreenWithMenuElements::ScreenWithMenuElements( const CStdString &sName ):
	Screen( sName ), PLAY_MUSIC( sName, "PlayMusic" )
{
}

ScreenWithMenuElements::~ScreenWithMenuElements()
{
	for( Actor *p: { m_pHeader, m_pFooter, m_pUnderlay, m_pOverlay } )
	{
		if( p == nullptr )
			continue;
		RemoveChild( p );
		delete p;
	}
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
	m_sFirstUpdateCommand = THEME->HasMetric( GetName(), "FirstUpdateCommand" ) ?
		THEME->GetMetric( GetName(), "FirstUpdateCommand" ) : CStdString();

	ASSERT( this->m_SubActors.empty() );

	m_pHeader = LoadElement( EC_GRAPHICS, "header", "Header", 0 );

	if( GetMetricB( "MemoryCardIcons" ) && MENUELEMENTS().MakeMemoryCardDisplay )
	{
		for( int p = 0; p < NUM_PLAYERS; ++p )
		{
			Actor *pDisplay = MENUELEMENTS().MakeMemoryCardDisplay( (PlayerNumber) p );
			m_pMemoryCardDisplay[p].reset( pDisplay );
			pDisplay->SetName( ssprintf( "MemoryCardDisplayP%d", p + 1 ) );
			ActorUtil::SetXYAndOnCommand( pDisplay, GetName(), this );
			AddChild( pDisplay );
		}
	}

	// A screen whose group names no "TimerSeconds" has no timer, as -1.
	m_bTimerEnabled = MENUELEMENTS().MakeTimer && THEME->HasMetric( GetName(), "TimerSeconds" ) &&
		THEME->GetMetricF( GetName(), "TimerSeconds" ) != -1;
	if( m_bTimerEnabled )
	{
		m_pTimer.reset( MENUELEMENTS().MakeTimer() );
		Actor &timer = m_pTimer->GetActor();
		timer.SetName( "Timer" );
		if( GetMetricB( "TimerStealth" ) )
			m_pTimer->EnableStealth( true );
		ActorUtil::SetXYAndOnCommand( &timer, GetName(), this );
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

	for( Transition *p: { &m_In, &m_Out, &m_Cancel } )
		p->SetDrawOrder( 110 );
	ScreenElement::LoadTransitions( *this, GetName(), m_In, m_Out, m_Cancel );
	SortByDrawOrder();

	m_In.StartTransitioning( SM_InTransitionDone );
}

void ScreenWithMenuElements::Update( float fDeltaTime )
{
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

void ScreenWithMenuElements::StartPlayingMusic()
{
	if( !PLAY_MUSIC || SOUND == nullptr )
		return;
	const CStdString sPath = THEME->GetPath( EC_SOUNDS, GetName(), "music", true );
	if( !sPath.empty() )
		SOUND->PlayMusic( sPath );
}

bool ScreenWithMenuElements::GetMetricB( const CStdString &sName )
{
	return THEME->HasMetric( GetName(), sName ) && THEME->GetMetricB( GetName(), sName );
}

void ScreenWithMenuElements::ResetHelpText()
{
	if( !m_pHelp )
		return;
	CStdString sText = THEME->HasMetric( GetName(), "HelpText" ) ? THEME->GetMetric( GetName(), "HelpText" ) : CStdString();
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
	for( Actor *p: { m_pHeader, m_pFooter, m_pUnderlay, m_pOverlay } )
		if( p )
			ActorUtil::OffCommand( *p, GetName() );
	if( SCREENMAN )
		SCREENMAN->PlaySharedBackgroundOffCommand();
}

void ScreenWithMenuElements::StartTransitioning( ScreenMessage smSendWhenDone )
{
	TweenOffScreen();
	if( THEME->HasMetric( GetName(), "WaitForChildrenBeforeTweeningOut" ) &&
		THEME->GetMetricB( GetName(), "WaitForChildrenBeforeTweeningOut" ) )
	{
		const float fDelay = std::max( 0.0f, GetTweenTimeLeft() - m_Out.GetTweenTimeLeft() );
		m_Out.SetHibernate( fDelay );
	}
	m_Out.StartTransitioning( smSendWhenDone );
}

void ScreenWithMenuElements::Cancel( ScreenMessage smSendWhenDone )
{
	if( m_Cancel.IsTransitioning() )
		return;
	if( THEME->HasMetric( GetName(), "StopMusicOnBack" ) && THEME->GetMetricB( GetName(), "StopMusicOnBack" ) && SOUND )
		SOUND->StopMusic();
	StopTimer();
	m_Cancel.StartTransitioning( smSendWhenDone );
}

bool ScreenWithMenuElements::IsTransitioning() const
{
	return m_In.IsTransitioning() || m_Out.IsTransitioning() || m_Cancel.IsTransitioning();
}
