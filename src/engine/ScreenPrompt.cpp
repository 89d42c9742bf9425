/*
 * Shows a question with a cursor on one of its answers and turns menu input into moves of that
 * cursor, a confirmation or a cancel. Init must run before any input, since it loads the cursor
 * and answer texts that the other methods use. Both closing paths meet in End, which starts a
 * transition, runs the matching callback and records the answer while the prompt is still on
 * screen. The transition's end later arrives as SM_ClosingTransitionDone, and only then does
 * HandleScreenMessage remove the prompt.
 */
#include "core/global.h"
#include "engine/ScreenPrompt.h"
#include "actors/ActorUtil.h"
#include "charts/Style.h"
#include "core/RageUtil.h"
#include "engine/ScreenElement.h"
#include "engine/ScreenManager.h"
#include "input/InputHooks.h"
#include "themes/ThemeManager.h"
#include <algorithm>

PromptAnswer ScreenPrompt::s_LastAnswer = ANSWER_YES;

REGISTER_SCREEN_CLASS( ScreenPrompt );

// The clamp works because a PromptType's number is also the index of its last answer. The default
// arguments PROMPT_OK (0) and ANSWER_NO (1) therefore start on ANSWER_YES (0).
ScreenPrompt::ScreenPrompt( const CStdString &sName, ScreenMessage smSendOnPop, const CStdString &sText,
	PromptType type, PromptAnswer defaultAnswer, Callback OnYes, Callback OnNo, void *pCallbackData ):
	Screen( sName ), m_sText( sText ), m_PromptType( type ),
	m_Answer( (PromptAnswer) std::clamp( (int) defaultAnswer, 0, (int) type ) ),
	m_smSendOnPop( smSendOnPop ), m_pOnYes( OnYes ), m_pOnNo( OnNo ), m_pCallbackData( pCallbackData )
{
	ASSERT( type >= PROMPT_OK && type <= PROMPT_YES_NO_CANCEL );
	m_bDrawScreensBelow = true;
}

ScreenPrompt::~ScreenPrompt()
{
	// The child list still points at the two actors deleted below, so it is emptied first.
	RemoveAllChildren();
	delete m_pBackground;
	delete m_pCursor;
}

void ScreenPrompt::Init()
{
	Screen::Init();
	const CStdString sGroup = GetName();

	m_pBackground = ScreenElement::Load( EC_BGANIMATIONS, sGroup, "background", "Background" );
	m_pBackground->PlayCommand( "On" );
	AddChild( m_pBackground );

	m_textQuestion.LoadFromFont( ScreenElement::FontPath( sGroup, "question" ) );
	m_textQuestion.SetName( "Question" );
	m_textQuestion.SetText( m_sText );
	ActorUtil::SetXYAndOnCommand( &m_textQuestion, sGroup, this );
	AddChild( &m_textQuestion );

	m_pCursor = ScreenElement::Load( EC_GRAPHICS, sGroup, "cursor", "Cursor" );
	ActorUtil::RunOnCommand( *m_pCursor, sGroup, this );
	AddChild( m_pCursor );

	for( int i = 0; i < NumAnswers(); ++i )
	{
		BitmapText &t = m_textAnswer[i];
		t.LoadFromFont( ScreenElement::FontPath( sGroup, "answer" ) );
		// The count is part of the name, so a theme places and words the answers separately for
		// each prompt type: a yes/no prompt reads "Answer1Of2Text" and "Answer2Of2Text".
		t.SetName( ssprintf( "Answer%dOf%d", i + 1, NumAnswers() ) );
		t.SetText( THEME->GetMetric( sGroup, t.GetName() + "Text" ) );
		AddChild( &t );
		ActorUtil::SetXYAndOnCommand( &t, sGroup, this );
	}
	PositionCursor();

	ScreenElement::LoadTransitions( *this, sGroup, m_In, m_Out, m_Cancel );
	m_In.StartTransitioning( SM_None );

	m_sndChange.Load( THEME->GetPath( EC_SOUNDS, sGroup, "change" ), true );
}

void ScreenPrompt::PositionCursor()
{
	// The destination state is read because the answer may still be tweening from its "On"
	// command; the cursor goes where the answer will come to rest.
	BitmapText &t = m_textAnswer[m_Answer];
	m_pCursor->SetXY( t.DestTweenState().pos.x, t.DestTweenState().pos.y );
}

void ScreenPrompt::Input( const DeviceInput &DeviceI, InputEventType type, const GameInput &GameI, const MenuInput &MenuI, const StyleInput &StyleI )
{
	if( m_In.IsTransitioning() || m_Out.IsTransitioning() )
		return;

	if( type == IET_FIRST_PRESS && DeviceI.device == DEVICE_KEYBOARD &&
		( DeviceI.button == KB_LEFT || DeviceI.button == KB_RIGHT ) )
	{
		// The player of the key's controller: through the style once chosen.
		PlayerNumber pn = (PlayerNumber) std::max( 0, (int) GameI.controller );
		if( const Style *pStyle = INPUTHOOKS().CurrentStyle() )
			if( GameI.IsValid() )
				pn = pStyle->ControllerToPlayerNumber( GameI.controller );
		if( DeviceI.button == KB_LEFT )
			MenuLeft( pn );
		else
			MenuRight( pn );
		// The arrow key has been dealt with, so the base class must not see the same press.
		return;
	}
	Screen::Input( DeviceI, type, GameI, MenuI, StyleI );
}

bool ScreenPrompt::CanGoRight() const
{
	switch( m_PromptType )
	{
	case PROMPT_OK: return false;
	case PROMPT_YES_NO: return m_Answer < ANSWER_NO;
	case PROMPT_YES_NO_CANCEL: return m_Answer < ANSWER_CANCEL;
	}
	ASSERT( 0 );
	return false;
}

void ScreenPrompt::MenuLeft( PlayerNumber )
{
	if( m_Answer > 0 )
		Change( -1 );
}

void ScreenPrompt::MenuRight( PlayerNumber )
{
	if( CanGoRight() )
		Change( +1 );
}

// Does no range check before moving: MenuLeft and MenuRight must have made sure that an answer
// lies in that direction.
void ScreenPrompt::Change( int iDir )
{
	m_textAnswer[m_Answer].StopEffect();
	m_Answer = (PromptAnswer) ( m_Answer + iDir );
	ASSERT( m_Answer >= 0 && m_Answer < NUM_PROMPT_ANSWERS );
	PositionCursor();
	m_sndChange.Play();
}

void ScreenPrompt::MenuStart( PlayerNumber )
{
	// A second press while the prompt is closing would otherwise run the callback twice.
	if( m_Out.IsTransitioning() || m_Cancel.IsTransitioning() )
		return;
	End( false );
}

void ScreenPrompt::MenuBack( PlayerNumber )
{
	if( m_PromptType != PROMPT_YES_NO_CANCEL || m_Out.IsTransitioning() || m_Cancel.IsTransitioning() )
		return;
	End( true );
}

void ScreenPrompt::End( bool bCancelled )
{
	if( bCancelled )
		m_Cancel.StartTransitioning( SM_ClosingTransitionDone );
	else
	{
		if( SCREENMAN )
			SCREENMAN->PlayStartSound();
		m_Out.StartTransitioning( SM_ClosingTransitionDone );
	}

	ActorUtil::OffCommand( m_textQuestion, GetName() );
	ActorUtil::OffCommand( *m_pCursor, GetName() );
	for( int i = 0; i < NumAnswers(); ++i )
		ActorUtil::OffCommand( m_textAnswer[i], GetName() );

	// A cancelled prompt answers nothing: the highlighted answer was not
	// chosen.
	if( !bCancelled )
	{
		// The callback runs before s_LastAnswer is set, so inside it that still holds the previous
		// prompt's answer. Confirming ANSWER_CANCEL calls neither callback.
		if( m_Answer == ANSWER_YES && m_pOnYes )
			m_pOnYes( m_pCallbackData );
		else if( m_Answer == ANSWER_NO && m_pOnNo )
			m_pOnNo( m_pCallbackData );
	}
	s_LastAnswer = bCancelled ? ANSWER_CANCEL : m_Answer;
}

void ScreenPrompt::HandleScreenMessage( ScreenMessage sm )
{
	if( sm == SM_ClosingTransitionDone )
	{
		// A prompt that is not stacked has no screen below to return to, so it moves on to the
		// next screen instead.
		if( SCREENMAN && SCREENMAN->IsStackedScreen( this ) )
			SCREENMAN->PopTopScreen( m_smSendOnPop );
		else
			Screen::HandleScreenMessage( SM_ToNextScreen );
	}
	Screen::HandleScreenMessage( sm );
}
