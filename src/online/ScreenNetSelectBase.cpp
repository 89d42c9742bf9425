/*
 * Handles the chat and the user list that the online selection screens share. Keyboard events pass
 * through ChatInput, which edits m_sTextInput and decides whether the key goes on to the
 * framework; Enter sends the line through NSMAN. The other direction runs on messages that carry
 * no text: SM_AddToChat and SM_UsersUpdate make the screen draw again from what NSMAN holds at
 * that moment. Init builds the boxes that TweenOffScreen dereferences, so it has to come first.
 */
#include "core/global.h"
#include "online/ScreenNetSelectBase.h"
#include "actors/ActorUtil.h"
#include "core/RageLog.h"
#include "core/RageUtil.h"
#include "engine/ScreenManager.h"
#include "engine/ScreenMessage.h"
#include "engine/TextEntryAnswer.h"
#include "gamestate/GameState.h"
#include "input/InputFilter.h"
#include "menus/ThemeGraphic.h"
#include "online/NetworkSyncManager.h"
#include "sound/GameSoundManager.h"
#include "themes/ThemeManager.h"

AutoScreenMessage( SM_AddToChat );
AutoScreenMessage( SM_UsersUpdate );
AutoScreenMessage( SM_JXOnlinePack );

namespace
{
bool KeyHeld( DeviceButton a, DeviceButton b )
{
	return INPUTFILTER && ( INPUTFILTER->IsBeingPressed( DeviceInput( DEVICE_KEYBOARD, a ) ) ||
		INPUTFILTER->IsBeingPressed( DeviceInput( DEVICE_KEYBOARD, b ) ) );
}
}

ScreenNetSelectBase::ScreenNetSelectBase( const CStdString &sName ): ScreenWithMenuElements( sName )
{
	if( LOG )
		LOG->Trace( "ScreenNetSelectBase::ScreenNetSelectBase()" );
}

ScreenNetSelectBase::~ScreenNetSelectBase()
{
	// The two boxes are raw pointers from LoadBox, null until Init. The chat texts, the rectangle
	// and the user names are members or held by m_vUsers and free themselves.
	for( Actor *p: { m_pChatInputBox, m_pChatOutputBox } )
		delete p;
}

Actor *ScreenNetSelectBase::LoadBox( const CStdString &sName )
{
	Actor *p = ThemeGraphic::Make( GetName(), sName, sName );
	// The metric names grow out of the box name: "ChatInputBox" reads ChatInputBoxWidth and
	// ChatInputBoxHeight.
	p->SetWidth( THEME->GetMetricF( GetName(), sName + "Width" ) );
	p->SetHeight( THEME->GetMetricF( GetName(), sName + "Height" ) );
	ActorUtil::SetXYAndOnCommand( p, GetName(), this );
	AddChild( p );
	return p;
}

void ScreenNetSelectBase::Init()
{
	ScreenWithMenuElements::Init();
	const CStdString sName = GetName();

	m_pChatInputBox = LoadBox( "ChatInputBox" );
	m_pChatOutputBox = LoadBox( "ChatOutputBox" );

	const CStdString sFont = THEME->GetPath( EC_FONTS, sName, "chat" );
	m_textChatInput.LoadFromFont( sFont );
	m_textChatInput.SetHorizAlign( align_left );
	m_textChatInput.SetVertAlign( align_top );
	m_textChatInput.SetShadowLength( 0 );
	m_textChatInput.SetName( "ChatInput" );
	m_textChatInput.SetWrapWidthPixels( THEME->GetMetricI( sName, "ChatTextInputWidth" ) );
	ActorUtil::SetXYAndOnCommand( &m_textChatInput, sName, this );
	AddChild( &m_textChatInput );

	m_textChatOutput.LoadFromFont( sFont );
	m_textChatOutput.SetHorizAlign( align_left );
	// Bottom alignment makes the history grow upwards from its position, so the newest line keeps
	// its place.
	m_textChatOutput.SetVertAlign( align_bottom );
	m_textChatOutput.SetShadowLength( 0 );
	m_textChatOutput.SetName( "ChatOutput" );
	m_textChatOutput.SetWrapWidthPixels( THEME->GetMetricI( sName, "ChatTextOutputWidth" ) );
	ActorUtil::SetXYAndOnCommand( &m_textChatOutput, sName, this );
	AddChild( &m_textChatOutput );
	// Shows history that arrived before this screen opened. It comes after the font and the wrap
	// width, because the cut to the last lines counts lines as they wrap.
	UpdateChatOutput();

	m_rectUsersBG.SetName( "UsersBG" );
	m_rectUsersBG.SetDiffuse( THEME->GetMetricC( sName, "UsersBGColor" ) );
	m_rectUsersBG.SetWidth( THEME->GetMetricF( sName, "UsersBGWidth" ) );
	m_rectUsersBG.SetHeight( THEME->GetMetricF( sName, "UsersBGHeight" ) );
	ActorUtil::SetXYAndOnCommand( &m_rectUsersBG, sName, this );
	AddChild( &m_rectUsersBG );

	UpdateUsers();
}

// ScreenNetSelectMusic asks this too, and uses letters to jump through the wheel while they cannot
// go to the chat. A false result guarantees that NSMAN is not null.
bool ScreenNetSelectBase::TypingBlocked()
{
	return KeyHeld( KB_LCTRL, KB_RCTRL ) || NSMAN == nullptr || !NSMAN->IsConnected();
}

void ScreenNetSelectBase::Input( const DeviceInput &DeviceI, InputEventType type, const GameInput &GameI, const MenuInput &MenuI, const StyleInput &StyleI )
{
	if( ChatInput( DeviceI, type ) )
		ScreenWithMenuElements::Input( DeviceI, type, GameI, MenuI, StyleI );
}

bool ScreenNetSelectBase::ChatInput( const DeviceInput &DeviceI, InputEventType type )
{
	// Releases end here, so a derived screen that needs them has to look before it calls the
	// base's Input.
	if( IsTransitioning() || type == IET_RELEASE )
		return false;
	if( DeviceI.device != DEVICE_KEYBOARD )
		return true;

	const bool bShift = KeyHeld( KB_LSHIFT, KB_RSHIFT );
	const bool bBlocked = TypingBlocked();
	switch( DeviceI.button )
	{
	case KB_BACK:
		// On an empty line size() - 1 would wrap round to a huge position and erase would throw.
		if( !m_sTextInput.empty() )
			m_sTextInput.erase( m_sTextInput.size() - 1 );
		UpdateTextInput();
		return true;
	case KB_ENTER:
	case KB_KP_ENTER:
		// Held Ctrl or a missing connection lets Enter through to the framework, with the typed
		// text kept. Otherwise Enter belongs to the chat and stops here, even on an empty line.
		if( bBlocked )
			return true;
		if( !m_sTextInput.empty() )
			NSMAN->SendChatLine( m_sTextInput );
		m_sTextInput = "";
		UpdateTextInput();
		return false;
	default:
		break;
	}

	char c = DeviceI.ToChar();
	if( bShift && !bBlocked )
		c = TextEntryAnswer::ShiftChar( c );
	// The cast keeps characters above 127 from counting as negative. At 1017 characters one more
	// is taken, at 1018 none.
	if( (unsigned char) c >= 32 && !bBlocked && (int) m_sTextInput.size() < MAX_CHAT_LENGTH )
	{
		m_sTextInput += c;
		UpdateTextInput();
	}

	// "2" joins player 2 through the framework only while both sides play.
	if( c == '2' )
		return GAMESTATE && GAMESTATE->IsPlayerEnabled( PLAYER_1 ) && GAMESTATE->IsPlayerEnabled( PLAYER_2 );
	// Printable keys stop here whether or not they were added to the line, so typing does not work
	// the menus; keys that give no character go on to the framework.
	return (unsigned char) c < 32;
}

void ScreenNetSelectBase::HandleScreenMessage( ScreenMessage sm )
{
	// The framework's handler goes to "PrevScreen" and "NextScreen" itself: a
	// second SetNewScreen here loaded the next screen twice.
	if( sm == SM_ToNextScreen && SOUND )
		SOUND->StopMusic();
	ScreenWithMenuElements::HandleScreenMessage( sm );
	if( sm == SM_AddToChat )
		UpdateChatOutput();
	else if( sm == SM_UsersUpdate )
		UpdateUsers();
}

void ScreenNetSelectBase::TweenOffScreen()
{
	const CStdString sName = GetName();
	ActorUtil::OffCommand( *m_pChatInputBox, sName );
	ActorUtil::OffCommand( *m_pChatOutputBox, sName );
	ActorUtil::OffCommand( m_textChatInput, sName );
	for( auto &p: m_vUsers )
		ActorUtil::OffCommand( *p, sName );
	ActorUtil::OffCommand( m_rectUsersBG, sName );
}

void ScreenNetSelectBase::UpdateTextInput()
{
	m_textChatInput.SetText( m_sTextInput );
}

void ScreenNetSelectBase::UpdateChatOutput()
{
	// The whole history is laid out and then cut to the box's last lines as
	// they wrap, so that a colour begun in a dropped line still colours the
	// first line kept.
	m_textChatOutput.SetText( NSMAN ? NSMAN->m_sChatText : CStdString() );
	m_textChatOutput.LimitLines( THEME->GetMetricI( GetName(), "ChatOutputLines" ), true );
}

CStdString ScreenNetSelectBase::UserColorMetric( int iStatus )
{
	// Status 3 gives "Users3Color"; -1 and 5 lie outside 0 to 4 and give "Users1Color".
	if( iStatus < 0 || iStatus >= NUM_USER_STATUSES )
		iStatus = 1;
	return ssprintf( "Users%dColor", iStatus );
}

void ScreenNetSelectBase::UpdateUsers()
{
	const CStdString sName = GetName();
	// Taken before the list is cleared: going from 3 users to 5, places 3 and 4 run their on
	// command, while the names in places 0 to 2 do not play theirs again. The test goes by place,
	// not by person.
	const size_t iOld = m_vUsers.size();
	// The texts leave the frame before clear() frees them, or it would be left with dangling
	// children.
	for( auto &p: m_vUsers )
		RemoveChild( p.get() );
	m_vUsers.clear();
	if( NSMAN == nullptr )
		return;

	const float fX = THEME->GetMetricF( sName, "UsersX" ), fY = THEME->GetMetricF( sName, "UsersY" );
	const float fDX = THEME->GetMetricF( sName, "UsersDX" ), fAY = THEME->GetMetricF( sName, "UsersAY" );
	const CStdString sFont = THEME->GetPath( EC_FONTS, sName, "chat" );
	for( int i = 0; i < (int) NSMAN->m_ActivePlayer.size(); ++i )
	{
		const int iUser = NSMAN->m_ActivePlayer[i];
		// The status and name lists may be too short for this user number; the user then draws
		// with status 1 and an empty name.
		const int iStatus = iUser < (int) NSMAN->m_PlayerStatus.size() ? NSMAN->m_PlayerStatus[iUser] : 1;
		BitmapText *p = new BitmapText;
		p->LoadFromFont( sFont );
		p->SetName( "Users" );
		p->SetShadowLength( 0 );
		p->SetText( iUser < (int) NSMAN->m_PlayerNames.size() ? NSMAN->m_PlayerNames[iUser] : CStdString() );
		p->SetDiffuse( THEME->GetMetricC( sName, UserColorMetric( iStatus ) ) );
		// Odd places are shifted by fAY, which staggers neighbouring names. With UsersX 100,
		// UsersDX 50, UsersY 400 and UsersAY 20, place 3 lands at 250, 420.
		p->SetXY( fX + i * fDX, fY + ( i % 2 ? fAY : 0 ) );
		if( i >= (int) iOld )
			ActorUtil::RunOnCommand( *p, sName, this );
		AddChild( p );
		m_vUsers.emplace_back( p );
	}
}
