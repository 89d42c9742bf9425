/*
 * Runs one text prompt from construction until it is popped. Input turns key presses into edits of
 * m_Answer and passes other input to the base class, from where Start and Back arrive as MenuStart
 * and MenuBack. Both routes meet in End, which validates, calls the caller's function, starts a
 * closing transition and publishes the result in two statics. The message of that transition then
 * makes HandleScreenMessage pop the screen. The statics belong to the class, so the next entry
 * that ends overwrites them.
 */
#include "core/global.h"
#include "engine/ScreenTextEntry.h"
#include "actors/ActorUtil.h"
#include "arch/ArchHooks/ArchHooks.h"
#include "config/Preference.h"
#include "core/RageMath.h"
#include "core/RageUtil.h"
#include "engine/ScreenElement.h"
#include "engine/ScreenManager.h"
#include "engine/ScreenPrompt.h"
#include "themes/FontCharAliases.h"
#include "themes/ScreenDimensions.h"
#include "themes/ThemeManager.h"

CStdString ScreenTextEntry::s_sLastAnswer;
bool ScreenTextEntry::s_bCancelledLast = false;

static Preference<bool> g_bAllowOldKeyboardInput( "AllowOldKeyboardInput", true );

REGISTER_SCREEN_CLASS( ScreenTextEntry );

namespace
{
// True if either of the two keys is down, used for the left and right variants of Ctrl and Shift.
// Without an input filter no key counts as held.
bool KeyHeld( DeviceButton a, DeviceButton b )
{
	return INPUTFILTER && ( INPUTFILTER->IsBeingPressed( DeviceInput( DEVICE_KEYBOARD, a ) ) ||
		INPUTFILTER->IsBeingPressed( DeviceInput( DEVICE_KEYBOARD, b ) ) );
}
}

ScreenTextEntry::ScreenTextEntry( const CStdString &sName, ScreenMessage smSendOnPop, const CStdString &sQuestion,
	const CStdString &sInitialAnswer, int iMaxInputLength, ValidateFn Validate, OnOKFn OnOK, OnCancelFn OnCancel, bool bPassword ):
	Screen( sName ), m_smSendOnPop( smSendOnPop ), m_sQuestion( sQuestion ), m_bPassword( bPassword ),
	m_Answer( sInitialAnswer, iMaxInputLength ), m_pValidate( Validate ), m_pOnOK( OnOK ), m_pOnCancel( OnCancel )
{
	// The prompt lies over the current screen, which has to stay visible behind it.
	m_bDrawScreensBelow = true;
}

// The child list is emptied first because it points at members and at two of the actors deleted
// here. The cursor was never added to it and is only deleted.
ScreenTextEntry::~ScreenTextEntry()
{
	RemoveAllChildren();
	delete m_pBackground;
	delete m_pAnswerBox;
	delete m_pCursor;
}

void ScreenTextEntry::Init()
{
	// The screen's "InitCommand" is not run: the entry lays itself out.
	const CStdString sGroup = GetName();

	m_pBackground = ScreenElement::Load( EC_BGANIMATIONS, sGroup, "background", "Background" );
	m_pBackground->SetDrawOrder( -200 );
	AddChild( m_pBackground );
	m_pBackground->PlayCommand( "On" );

	m_textQuestion.LoadFromFont( ScreenElement::FontPath( sGroup, "question" ) );
	m_textQuestion.SetName( "Question" );
	m_textQuestion.SetText( m_sQuestion );
	ActorUtil::SetXYAndOnCommand( &m_textQuestion, sGroup, this );
	AddChild( &m_textQuestion );

	m_pAnswerBox = ScreenElement::Load( EC_GRAPHICS, sGroup, "AnswerBox", "AnswerBox" );
	ActorUtil::SetXYAndOnCommand( m_pAnswerBox, sGroup, this );
	AddChild( m_pAnswerBox );

	m_textAnswer.LoadFromFont( ScreenElement::FontPath( sGroup, "answer" ) );
	m_textAnswer.SetName( "Answer" );
	ActorUtil::SetXYAndOnCommand( &m_textAnswer, sGroup, this );
	// Shows the initial answer given to the constructor before the first key is pressed.
	UpdateAnswerText();
	AddChild( &m_textAnswer );

	m_textInstructions.LoadFromFont( ScreenElement::FontPath( sGroup, "question" ) );
	m_textInstructions.SetName( "Instructions" );
	m_textInstructions.SetText( "Press START when finished" );
	AddChild( &m_textInstructions );

	// "addy" adds to the position the theme has just set, so this must follow the
	// SetXYAndOnCommand calls. It moves the question, the box and the answer down together by 80.
	for( Actor *p: std::initializer_list<Actor *>{ &m_textQuestion, m_pAnswerBox, &m_textAnswer } )
		p->RunCommands( CStdString( "addy,80;" ) );
	m_textInstructions.RunCommands( CStdString( "x,SCREEN_CENTER_X;y,SCREEN_CENTER_Y+20;zoom,0.75;shadowlength,0;" ) );

	// The keyboard cursor is not drawn: pads type nothing yet.
	m_pCursor = ScreenElement::Load( EC_GRAPHICS, sGroup, "cursor", "Cursor" );
	m_pCursor->PlayCommand( "On" );

	m_iCursorRow = 7;
	m_iCursorColumn = 11;
	InitKeyboard();
	UpdateKeyboardText();
	// Reads the position InitKeyboard gave to this key, so the keyboard must be laid out first.
	m_pCursor->SetXY( m_textKeys[m_iCursorRow][m_iCursorColumn].DestTweenState().pos.x,
		m_textKeys[m_iCursorRow][m_iCursorColumn].DestTweenState().pos.y );

	ScreenElement::LoadTransitions( *this, sGroup, m_In, m_Out, m_Cancel );
	// Nothing needs to be told when the opening ends. Input simply ignores keys until then.
	m_In.StartTransitioning( SM_None );

	m_sndType.Load( THEME->GetPath( EC_SOUNDS, sGroup, "type" ), true );
	m_sndBackspace.Load( THEME->GetPath( EC_SOUNDS, sGroup, "backspace" ), true );
	m_sndChange.Load( THEME->GetPath( EC_SOUNDS, sGroup, "change" ), true );
}

// Lays out a grid of key labels between fixed margins. No text is set here; that is left to
// UpdateKeyboardText, which is empty in this class, so the labels stay blank unless a subclass
// fills them.
void ScreenTextEntry::InitKeyboard()
{
	const float fWidth = ScreenDimensions::GetScreenWidth(), fHeight = ScreenDimensions::GetScreenHeight();
	const float fTop = fHeight / 2 - 30, fBottom = fHeight - 80;
	const CStdString sFont = ScreenElement::FontPath( GetName(), "keyboard" );
	for( int r = 0; r < KEYBOARD_ROWS; ++r )
	{
		for( int c = 0; c < KEYBOARD_COLUMNS; ++c )
		{
			BitmapText &t = m_textKeys[r][c];
			t.LoadFromFont( sFont );
			// The divisors 12 and 7 are the column and row counts less one, and must change with
			// them. On a 640 by 480 screen column 0 is at x 100, column 1 at 137 and column 12 at
			// 540, while the rows run from y 210 to 400.
			t.SetXY( (float) RoundHalfAway( 100 + c * ( fWidth - 200 ) / 12 ),
				(float) RoundHalfAway( fTop + r * ( fBottom - fTop ) / 7 ) );
			AddChild( &t );
		}
	}
}

bool ScreenTextEntry::IsTransitioning() const
{
	return m_In.IsTransitioning() || m_Out.IsTransitioning() || m_Cancel.IsTransitioning();
}

void ScreenTextEntry::Input( const DeviceInput &DeviceI, InputEventType type, const GameInput &GameI, const MenuInput &MenuI, const StyleInput &StyleI )
{
	// Keys pressed during a transition or after the end are dropped, so an answer cannot change or
	// be confirmed twice while the screen closes.
	if( IsTransitioning() || m_bEnded )
		return;

	// Only the first press types. Holding a key down does not repeat the letter through this path.
	if( g_bAllowOldKeyboardInput.Get() && type == IET_FIRST_PRESS && DeviceI.device == DEVICE_KEYBOARD )
	{
		const bool bCtrl = KeyHeld( KB_LCTRL, KB_RCTRL );
		switch( DeviceI.button )
		{
		case KB_ESC:
			// Returns at once, so the same press does not go on to the base class and act as a
			// menu button too.
			End( true );
			return;
		case KB_ENTER:
			End( false );
			return;
		case KB_BACK:
			if( bCtrl )
				ClearAnswer();
			else
				BackspaceInAnswer();
			break;
		default:
		{
			const char c = DeviceI.ToChar();
			if( bCtrl && ( c == 'v' || c == 'V' ) )
			{
				// The clipboard is offered to the answer as one piece through the same path as a
				// typed letter.
				TryAppendToAnswer( HOOKS ? HOOKS->GetClipboard() : CStdString() );
			}
			else if( c >= 32 && c != 127 )
			{
				// The check above keeps out control characters, meaning codes below 32 and 127.
				// Shift is applied here by hand, because the character comes from the key itself.
				const char cTyped = KeyHeld( KB_LSHIFT, KB_RSHIFT ) ? TextEntryAnswer::ShiftChar( c ) : c;
				TryAppendToAnswer( CStdString( 1, cTyped ) );
				m_iCursorRow = 7;
				m_iCursorColumn = 11;
			}
			break;
		}
		}
	}

	// MenuStart and MenuBack receive only a player number, so the device is kept here for the
	// length of the base call. Afterwards it goes back to DEVICE_NONE, and a direct call to either
	// method then counts as coming from a pad.
	m_CurrentDevice = DeviceI.device;
	Screen::Input( DeviceI, type, GameI, MenuI, StyleI );
	m_CurrentDevice = DEVICE_NONE;
}

bool ScreenTextEntry::MenuButtonEnds() const
{
	// While the keyboard types, its keys mapped to Start or Back are letters.
	return !g_bAllowOldKeyboardInput.Get() || m_CurrentDevice != DEVICE_KEYBOARD;
}

void ScreenTextEntry::MenuStart( PlayerNumber )
{
	// The second check stops a repeated Start from running the validation and the callback again
	// while the screen closes.
	if( MenuButtonEnds() && !m_bEnded )
		End( false );
}

void ScreenTextEntry::MenuBack( PlayerNumber )
{
	if( MenuButtonEnds() && !m_bEnded )
		End( true );
}

void ScreenTextEntry::TryAppendToAnswer( const CStdString &sUtf8 )
{
	// A refused text leaves the display alone and gives just the invalid sound.
	if( !m_Answer.TryAppend( sUtf8 ) )
	{
		if( SCREENMAN )
			SCREENMAN->PlayInvalidSound();
		return;
	}
	m_sndType.Play();
	UpdateAnswerText();
	UpdateKeyboardText();
}

void ScreenTextEntry::BackspaceInAnswer()
{
	Erased( m_Answer.Backspace() );
}

void ScreenTextEntry::ClearAnswer()
{
	Erased( m_Answer.Clear() );
}

void ScreenTextEntry::Erased( bool bChanged )
{
	if( !bChanged )
	{
		if( SCREENMAN )
			SCREENMAN->PlayInvalidSound();
		return;
	}
	m_sndBackspace.Play();
	UpdateAnswerText();
}

void ScreenTextEntry::UpdateAnswerText()
{
	m_textAnswer.SetText( m_Answer.GetDisplayText( m_bPassword ) );
}

// The one way out of the entry, for keyboard and pads alike. It only starts the closing; the
// screen is popped later, when the transition is done.
void ScreenTextEntry::End( bool bCancelled )
{
	if( bCancelled )
	{
		if( m_pOnCancel )
			m_pOnCancel();
		m_Cancel.StartTransitioning( SM_ClosingTransitionDone );
	}
	else
	{
		const CStdString sAnswer = m_Answer.GetUtf8();
		if( m_pValidate )
		{
			CStdString sError;
			if( !m_pValidate( sAnswer, sError ) )
			{
				if( SCREENMAN )
					SCREENMAN->Prompt( SM_None, sError, PROMPT_OK );
				// Leaves before m_bEnded is set, so the entry stays open under the error prompt
				// and the player can correct the answer.
				return;
			}
		}
		if( m_pOnOK )
		{
			// The callback receives a copy with the font markers replaced. The static answer below
			// keeps the text as entered.
			CStdString sShown = sAnswer;
			FontCharAliases::ReplaceMarkers( sShown );
			m_pOnOK( sShown );
		}
		m_Out.StartTransitioning( SM_ClosingTransitionDone );
		if( SCREENMAN )
			SCREENMAN->PlayStartSound();
	}
	m_bEnded = true;

	m_pBackground->PlayCommand( "Off" );
	ActorUtil::OffCommand( m_textQuestion, GetName() );
	ActorUtil::OffCommand( *m_pAnswerBox, GetName() );
	ActorUtil::OffCommand( m_textAnswer, GetName() );
	ActorUtil::OffCommand( *m_pCursor, GetName() );

	// Set after the callbacks, so a callback that reads these still finds the previous entry's
	// result. Whoever receives the message sent on popping finds the new one.
	s_bCancelledLast = bCancelled;
	s_sLastAnswer = bCancelled ? CStdString() : m_Answer.GetUtf8();
	// A password lives on only in the class data, for its reader to take.
	if( m_bPassword )
	{
		// Has to come after the copy into s_sLastAnswer, which would otherwise be empty.
		m_Answer.Wipe();
		m_textAnswer.SetText( "" );
	}
}

CStdString ScreenTextEntry::TakeLastAnswer()
{
	// Copied first, because the wipe works on the static itself. A second call therefore does not
	// return the answer again.
	CStdString s = s_sLastAnswer;
	TextEntryAnswer::WipeText( s_sLastAnswer );
	return s;
}

void ScreenTextEntry::HandleScreenMessage( ScreenMessage sm )
{
	// Both the normal and the cancelled closing send this message, so the caller gets the same
	// m_smSendOnPop either way and tells them apart by s_bCancelledLast.
	if( sm == SM_ClosingTransitionDone && SCREENMAN )
		SCREENMAN->PopTopScreen( m_smSendOnPop );
}
