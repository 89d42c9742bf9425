#include "core/global.h"
#include "engine/ScreenWithMenuElements.h"
#include "actors/ActorUtil.h"
#include "core/RageLog.h"
#include "display/RageTextureID.h"
#include "engine/ScreenElement.h"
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

	// The style icon, stage graphics, memory-card icons, menu timer and help
	// text are widgets of their own; this frame holds the themed elements.
	m_pHeader = LoadElement( EC_GRAPHICS, "header", "Header", 0 );
	m_pFooter = LoadElement( EC_GRAPHICS, "footer", "Footer", 0 );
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

void ScreenWithMenuElements::TweenOffScreen()
{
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
	m_Cancel.StartTransitioning( smSendWhenDone );
}

bool ScreenWithMenuElements::IsTransitioning() const
{
	return m_In.IsTransitioning() || m_Out.IsTransitioning() || m_Cancel.IsTransitioning();
}
