/*
 * Builds one set of actors for each game command and lets the players step through those that are
 * playable. m_aChoices runs parallel to m_aGameCommands, and m_iSelection indexes both. Init
 * creates the actors, then UpdateSelectableChoices tints the icons and focuses the first playable
 * choice. Later moves go through Step, which unfocuses the old choice, changes the index and
 * focuses the new one. Actors created here are recorded in m_apOwned and deleted with the screen.
 */
#include "core/global.h"
#include "menus/ScreenSelectStyle.h"
#include "menus/ThemeGraphic.h"
#include "actors/ActorUtil.h"
#include "actors/BitmapText.h"
#include "core/RageUtil.h"
#include "display/RageTextureID.h"
#include "engine/ScreenManager.h"
#include "gamestate/GameState.h"
#include "sound/GameSoundManager.h"
#include "themes/AnnouncerManager.h"
#include "themes/ThemeManager.h"

REGISTER_SCREEN_CLASS( ScreenSelectStyle );

AutoScreenMessage( SM_AllDoneChoosing );

namespace
{
const RageColor INVISIBLE( 1, 1, 1, 0 ), OPAQUE( 1, 1, 1, 1 ), TEXT_ENABLED( 0.5f, 0.5f, 0.5f, 1 );
}

ScreenSelectStyle::ScreenSelectStyle( const CStdString &sName ): ScreenSelect( sName )
{
}

ScreenSelectStyle::~ScreenSelectStyle()
{
	for( Actor *p: m_apOwned )
	{
		// Detached before deletion, so the screen's child list is not left with a dangling
		// pointer.
		RemoveChild( p );
		delete p;
	}
}

// Returns its argument, so a creation call can be wrapped in place. Owning an actor does not make
// it a child; AddChild is still needed for it to be drawn.
Actor *ScreenSelectStyle::Own( Actor *p )
{
	m_apOwned.push_back( p );
	return p;
}

Actor *ScreenSelectStyle::MakeGraphic( const CStdString &sElement, const CStdString &sName )
{
	return Own( ThemeGraphic::Make( GetName(), sElement, sName ) );
}

void ScreenSelectStyle::Init()
{
	ScreenSelect::Init();
	m_iSelection = 0;

	m_aChoices.resize( m_aGameCommands.size() );
	for( size_t i = 0; i < m_aGameCommands.size(); ++i )
	{
		ChoiceActors &c = m_aChoices[i];
		const int n = (int) i + 1;
		// Element names count from 1, so choice 0 looks for "icon1". If there is no such graphic,
		// the name of the command is shown as text instead.
		const CStdString sIcon = THEME->GetPath( EC_GRAPHICS, GetName(), ssprintf( "icon%d", n ), true );
		if( sIcon.empty() )
		{
			c.pIconText = new BitmapText;
			Own( c.pIconText );
			c.pIconText->SetName( ssprintf( "Icon%d", n ) );
			c.pIconText->LoadFromFont( THEME->GetPath( EC_FONTS, "Common", "normal" ) );
			c.pIconText->SetText( m_aGameCommands[i].m_sName );
			c.pIconText->SetZoom( 0.5f );
			AddChild( c.pIconText );
		}
		else
		{
			c.pIcon = MakeGraphic( ssprintf( "icon%d", n ), ssprintf( "Icon%d", n ) );
			AddChild( c.pIcon );
		}
		// Going through the addresses of both members lets one loop fill them. A missing graphic
		// leaves its pointer null, which later code tests; a found one stays invisible until
		// Focus.
		for( Actor **pp: { &c.pPicture, &c.pInfo } )
		{
			const CStdString sElement = ssprintf( pp == &c.pPicture ? "picture%d" : "info%d", n );
			if( THEME->GetPath( EC_GRAPHICS, GetName(), sElement, true ).empty() )
				continue;
			*pp = MakeGraphic( sElement, pp == &c.pPicture ? "Picture" : "Info" );
			( *pp )->SetDiffuse( INVISIBLE );
			AddChild( *pp );
		}
	}

	m_pWarning = MakeGraphic( "warning", "Warning" );
	AddChild( m_pWarning );
	m_pExplanation = MakeGraphic( "explanation", "Explanation" );
	AddChild( m_pExplanation );

	// Pictures, then infos, draw after everything so far.
	for( ChoiceActors &c: m_aChoices )
		if( c.pPicture )
		{
			RemoveChild( c.pPicture );
			AddChild( c.pPicture );
		}
	for( ChoiceActors &c: m_aChoices )
		if( c.pInfo )
		{
			RemoveChild( c.pInfo );
			AddChild( c.pInfo );
		}

	// Has to follow the creation of the choice actors, since it tints icons and focuses a choice.
	UpdateSelectableChoices();

	// Event mode counts as having no premium, whatever is set.
	const PrefsManager::Premium premium = GAMESTATE->IsEventMode() ? PrefsManager::PREMIUM_NONE : GAMESTATE->GetPremium();
	if( premium == PrefsManager::PREMIUM_NONE )
	{
		// Still placed and sent "On", so a theme's commands find it.
		m_pPremium = Own( ActorUtil::MakeHiddenPlaceholder() );
		m_pPremium->SetName( "Premium" );
	}
	else
	{
		m_pPremium = MakeGraphic( premium == PrefsManager::PREMIUM_DOUBLE ? "doubles premium" : "joint premium", "Premium" );
		AddChild( m_pPremium );
	}

	m_soundChange.Load( THEME->GetPath( EC_SOUNDS, GetName(), "change" ), true );

	// Only icons are placed here; pictures and infos get their position and On command in Focus,
	// each time they are selected.
	for( ChoiceActors &c: m_aChoices )
		for( Actor *p: { c.pIcon, (Actor *) c.pIconText } )
			if( p )
				ActorUtil::SetXYAndOnCommand( p, GetName(), this );
	for( Actor *p: { m_pExplanation, m_pWarning, m_pPremium } )
		ActorUtil::SetXYAndOnCommand( p, GetName(), this );

	SortByDrawOrder();
}

// Goes back to the first playable choice even if the current one is still playable: with 1 and 2
// playable and 2 selected, the selection becomes 1.
void ScreenSelectStyle::UpdateSelectableChoices()
{
	const RageColor disabled = THEME->HasMetric( GetName(), "DisabledColor" ) ? THEME->GetMetricC( GetName(), "DisabledColor" ) : RageColor( 0.5f, 0.5f, 0.5f, 1 );
	for( size_t i = 0; i < m_aChoices.size(); ++i )
	{
		const bool bPlayable = m_aGameCommands[i].IsPlayable();
		if( m_aChoices[i].pIcon )
			m_aChoices[i].pIcon->SetDiffuse( bPlayable ? OPAQUE : disabled );
		if( m_aChoices[i].pIconText )
			m_aChoices[i].pIconText->SetDiffuse( bPlayable ? TEXT_ENABLED : disabled );
	}

	// Acts on m_iSelection, so it must run before the new index is stored.
	Unfocus();
	for( size_t i = 0; i < m_aGameCommands.size(); ++i )
		if( m_aGameCommands[i].IsPlayable() )
		{
			m_iSelection = (int) i;
			Focus();
			return;
		}
	SCREENMAN->SystemMessage( "No Styles are selectable." );
	SCREENMAN->SetNewScreen( THEME->GetMetric( "Common", "InitialScreen" ) );
}

void ScreenSelectStyle::Unfocus()
{
	ChoiceActors &c = m_aChoices[m_iSelection];
	for( Actor *p: { c.pIcon, (Actor *) c.pIconText } )
		if( p && THEME->HasMetric( GetName(), "IconLoseFocusCommand" ) )
			p->RunCommands( THEME->GetMetricA( GetName(), "IconLoseFocusCommand" ) );
	for( Actor *p: { c.pPicture, c.pInfo } )
		if( p )
		{
			// A tween still running from the On command could bring the actor back into view after
			// it is hidden.
			p->StopTweening();
			p->SetDiffuse( INVISIBLE );
			p->SetGlow( INVISIBLE );
		}
}

void ScreenSelectStyle::Focus()
{
	ChoiceActors &c = m_aChoices[m_iSelection];
	for( Actor *p: { c.pIcon, (Actor *) c.pIconText } )
		if( p && THEME->HasMetric( GetName(), "IconGainFocusCommand" ) )
			p->RunCommands( THEME->GetMetricA( GetName(), "IconGainFocusCommand" ) );
	for( Actor *p: { c.pPicture, c.pInfo } )
		if( p )
		{
			// Undoes what Unfocus or an earlier tween left behind before the On command is played
			// again.
			p->SetDiffuse( OPAQUE );
			p->SetZoom( 1 );
			ActorUtil::SetXYAndOnCommand( p, GetName(), this );
		}
}

// Passes over unplayable choices and does not wrap: if only 0 and 2 are playable, Right goes from
// 0 to 2 and then does nothing. iDir must not be 0.
void ScreenSelectStyle::Step( int iDir )
{
	for( int i = m_iSelection + iDir; i >= 0 && i < (int) m_aGameCommands.size(); i += iDir )
	{
		if( !m_aGameCommands[i].IsPlayable() )
			continue;
		Unfocus();
		m_iSelection = i;
		m_soundChange.Play();
		Focus();
		return;
	}
}

void ScreenSelectStyle::MenuStart( PlayerNumber pn )
{
	// Cuts short whatever is still moving, so the Off commands below start at once.
	for( Actor *p: m_SubActors )
		p->StopTweening();
	SCREENMAN->PlayStartSound();
	SCREENMAN->SendMessageToTopScreen( SM_AllDoneChoosing );
	if( SOUND && ANNOUNCER )
		SOUND->PlayOnceFromDir( ANNOUNCER->GetPathTo( ssprintf( "%s comment %s", GetName().c_str(), m_aGameCommands[m_iSelection].m_sName.c_str() ) ) );

	for( ChoiceActors &c: m_aChoices )
		for( Actor *p: { c.pIcon, (Actor *) c.pIconText } )
			if( p )
				ActorUtil::OffCommand( *p, GetName() );
	const ChoiceActors &sel = m_aChoices[m_iSelection];
	// The other choices' pictures and infos are already invisible, so only the selected pair needs
	// its Off command.
	for( Actor *p: { m_pExplanation, m_pWarning, sel.pPicture, sel.pInfo, m_pPremium } )
		if( p )
			ActorUtil::OffCommand( *p, GetName() );
}
