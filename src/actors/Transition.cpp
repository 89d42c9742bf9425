/*
 * Takes one theme-made actor through waiting, transitioning and finished. Load builds it and
 * leaves it waiting; StartTransitioning works only from there and keeps the message;
 * UpdateInternal sends that message once the tweens have run out. After that, InitState or Load
 * must set it waiting before it can start again.
 */
#include "core/global.h"
#include "actors/Transition.h"
#include "actors/ActorUtil.h"
#include "config/IniFile.h"
#include "config/XmlFile.h"
#include "core/RageUtil.h"
#include "display/RageTextureID.h"
#include "files/RageFileHelpers.h"
#include "themes/ThemeManager.h"

Transition::Transition() = default;

Transition::~Transition()
{
	// The holder deletes the animation, not the frame.
	RemoveAllChildren();
}

void Transition::InitState()
{
	m_State = waiting;
}

bool Transition::EarlyAbortDraw() const
{
	return m_State != transitioning;
}

float Transition::GetTweenTimeLeft() const
{
	if( m_State != transitioning || !m_pAnimation )
		return 0;
	return m_pAnimation->GetTweenTimeLeft();
}

void Transition::Load( CStdString sPath )
{
	const bool bFolder = IsADirectory( sPath );
	// File names are appended directly to the path below, so a folder needs its closing slash.
	if( bFolder && sPath.Right( 1 ) != "/" )
		sPath += "/";

	// The frame holds a plain pointer to the animation, so it must let go before reset deletes the
	// old one.
	RemoveAllChildren();
	m_pAnimation.reset( ActorUtil::MakeActor( RageTextureID( sPath ) ) );
	m_pAnimation->PlayCommand( "On" );
	AddChild( m_pAnimation.get() );
	// Read after "On" so that the tweens this command sets up are counted.
	m_fLengthSeconds = m_pAnimation->GetTweenTimeLeft();
	m_State = waiting;

	m_Sound.UnloadAll();
	if( bFolder )
	{
		IniFile ini;
		const CStdString sIni = sPath + "BGAnimation.ini";
		if( DoesFileExist( sIni ) )
			ini.ReadFile( sIni );
		CStdString sSound;
		if( ini.GetValue( "BGAnimation", "Sound", sSound ) )
		{
			FixSlashes( sSound );
			CStdString sSoundPath = sPath + sSound;
			SimplifyPath( sSoundPath );
			m_Sound.Load( sSoundPath, MAX_SOUNDS );
		}
		else
			m_Sound.Load( sPath, MAX_SOUNDS );
	}
	else if( GetExtension( sPath ).CompareNoCase( "xml" ) == 0 )
	{
		XmlNode xml;
		CStdString sSound;
		if( xml.LoadFromFile( sPath ) && xml.GetAttrValue( "Sound", sSound ) )
			m_Sound.Load( Dirname( sPath ) + sSound, MAX_SOUNDS );
	}
}

void Transition::StartTransitioning( int iMessage )
{
	if( m_State != waiting || !m_pAnimation )
		return;
	m_pAnimation->PlayCommand( "StartTransitioning" );
	m_iMessageToSendWhenDone = iMessage;
	m_State = transitioning;
}

void Transition::UpdateInternal( float fDeltaTime )
{
	if( m_State != transitioning )
		return;
	// Only the first start in the transition's life has its sound.
	if( IsFirstUpdate() )
		m_Sound.PlayCopyOfRandom();
	// Checked before the children advance, so tweens ending in this update are noticed in the next
	// one. An animation without tweens finishes at its first update after the start.
	if( m_pAnimation->GetTweenTimeLeft() == 0 )
	{
		m_State = finished;
		ThemeManager::SendMessageToTopScreen( m_iMessageToSendWhenDone );
	}
	ActorFrame::UpdateInternal( fDeltaTime );
}
