/*
 * Shows and edits the table that ties device inputs to game buttons. Keys move a cursor over
 * controller, button and slot; Enter arms a capture, Input stores the next press, and Update
 * writes it through INPUTMAPPER after a short count. The two methods share that state: a nonzero
 * m_iWaitingForPress means armed, a valid m_DeviceIToMap means something was caught. Refresh
 * redraws the cells from the mapper after a change, so the texts are never the source of a
 * mapping. Init sets the row count that bounds the cursor and the loops.
 */
#include "core/global.h"
#include "arcade/ScreenMapControllers.h"
#include "arcade/ArcadeScreenMusic.h"
#include "charts/Game.h"
#include "charts/GameManager.h"
#include "core/RageLog.h"
#include "core/RageUtil.h"
#include "engine/ScreenManager.h"
#include "gamestate/GameState.h"
#include "input/InputMapper.h"
#include "themes/ScreenDimensions.h"
#include "themes/ThemeManager.h"
#include <cmath>

REGISTER_SCREEN_CLASS( ScreenMapControllers );

// Cell x positions by controller and slot. The gap between 230 and 410 leaves room for the button
// names, which sit at 320 on a 640-wide screen.
static const float g_fSlotX[MAX_GAME_CONTROLLERS][ScreenMapControllers::SLOTS] = {
	{ 30, 80, 130, 180, 230 },
	{ 410, 460, 510, 560, 610 },
};

// Joystick axis and hat directions come before the numbered buttons.
static bool IsAxis( const DeviceInput &di )
{
	return di.device >= DEVICE_JOY1 && di.device <= DEVICE_JOY16 && di.button >= JOY_LEFT && di.button <= JOY_AUX_4;
}

ScreenMapControllers::ScreenMapControllers( const CStdString &sName ): ScreenWithMenuElements( sName )
{
	LOG->Trace( "ScreenMapControllers::ScreenMapControllers()" );
}

ScreenMapControllers::~ScreenMapControllers()
{
	LOG->Trace( "ScreenMapControllers::~ScreenMapControllers()" );
}

void ScreenMapControllers::Init()
{
	ScreenWithMenuElements::Init();

	const Game *pGame = GAMESTATE->GetCurrentGame();
	// Capped because the row arrays have a fixed size. Without a game there are no rows, and the
	// loop that uses pGame doesn't run.
	m_iNumRows = pGame ? std::min( (int) pGame->m_iButtonsPerController, (int) MAX_ROWS ) : 0;
	const float fCenterX = ScreenDimensions::GetScreenWidth() / 2;
	for( int b = 0; b < m_iNumRows; ++b )
	{
		ActorFrame &line = m_Line[b];
		BitmapText &name = m_textName[b], &secondary = m_textSecondary[b];
		name.LoadFromFont( THEME->GetPathF( "Common title" ) );
		name.SetText( pGame->GetButtonName( b ) );
		name.SetXY( fCenterX, -6 );
		name.SetZoom( 0.7f );
		name.SetShadowLength( 2 );
		line.AddChild( &name );

		secondary.LoadFromFont( THEME->GetPathF( "Common title" ) );
		secondary.SetText( GameManager::GetMenuButtonSecondaryFunction( pGame, b ) );
		secondary.SetXY( fCenterX, 6 );
		secondary.SetZoom( 0.5f );
		secondary.SetShadowLength( 2 );
		line.AddChild( &secondary );

		for( int c = 0; c < MAX_GAME_CONTROLLERS; ++c )
			for( int s = 0; s < SLOTS; ++s )
			{
				BitmapText &cell = m_textMapping[b][c][s];
				cell.LoadFromFont( THEME->GetPathF( "ScreenMapControllers entry" ) );
				cell.SetXY( g_fSlotX[c][s], 0 );
				cell.SetZoom( 0.5f );
				cell.SetShadowLength( 0 );
				line.AddChild( &cell );
			}
		line.SetY( (float) ( b * ROW_HEIGHT + FIRST_ROW_Y ) );
		AddChild( &line );
		PlayLineCommand( b, "In" );
	}

	m_textError.LoadFromFont( THEME->GetPathF( "Common normal" ) );
	m_textError.SetText( "" );
	m_textError.SetXY( fCenterX, ScreenDimensions::GetScreenHeight() / 2 );
	// Alpha zero keeps the message hidden until a key is refused.
	m_textError.SetDiffuse( RageColor( 0, 1, 0, 0 ) );
	m_textError.SetZoom( 0.8f );
	AddChild( &m_textError );

	m_iCurController = m_iCurButton = m_iCurSlot = 0;
	m_iWaitingForPress = 0;
	m_DeviceIToMap = DeviceInput();
	PlayScreenMusic( m_sName );
	Refresh();
}

// Row 0 with "In" looks up "EvenLineInCommand"; a theme that lacks the metric simply gets no
// animation for that row.
void ScreenMapControllers::PlayLineCommand( int iRow, const char *szInOut )
{
	const CStdString sMetric = ssprintf( "%sLine%sCommand", iRow % 2 == 0 ? "Even" : "Odd", szInOut );
	if( THEME->HasMetric( m_sName, sMetric ) )
		m_Line[iRow].RunCommands( THEME->GetMetricA( m_sName, sMetric ) );
}

void ScreenMapControllers::Update( float fDeltaTime )
{
	Screen::Update( fDeltaTime );

	// The count runs only once something was captured: a later capture in
	// the two frames replaces this one.
	if( m_iWaitingForPress == 0 || !m_DeviceIToMap.IsValid() )
		return;
	// With a count of 2, the first Update after a capture brings it to 1 and the second to 0, when
	// the mapping is written. A replacement caught in between doesn't restart the count.
	if( --m_iWaitingForPress != 0 )
		return;
	INPUTMAPPER->SetInputMap( m_DeviceIToMap, GameInput( (GameController) m_iCurController, m_iCurButton ), m_iCurSlot );
	// Runs before the save, so that the file also holds what this call adds.
	INPUTMAPPER->AddDefaultMappings();
	INPUTMAPPER->SaveMappingsToDisk();
	Refresh();
}

// Nothing is passed on to the base class, so menu buttons have no effect here and Esc is read as a
// raw key. While a capture is armed the navigation keys, Esc included, are captured instead of
// acted on.
void ScreenMapControllers::Input( const DeviceInput &DeviceI, InputEventType type, const GameInput &GameI, const MenuInput &MenuI, const StyleInput &StyleI )
{
	// Dropping releases also keeps the release of the Enter key that armed a capture from being
	// captured itself.
	if( type != IET_FIRST_PRESS && type != IET_SLOW_REPEAT )
		return;
	LOG->Trace( "ScreenMapControllers::Input():  device: %d, button: %d", DeviceI.device, DeviceI.button );

	const bool bKeyboard = DeviceI.device == DEVICE_KEYBOARD;
	if( m_iWaitingForPress != 0 )
	{
		if( bKeyboard && DeviceI.button >= KB_F1 && DeviceI.button <= KB_F12 )
		{
			// The function keys belong to the engine (debug and service keys).
			m_textError.SetText( "That key can not be mapped." );
			// A refused key leaves the capture armed and any input already caught in place.
			SCREENMAN->PlayInvalidSound();
			// Clears a fade still queued from an earlier refusal, so the message comes up at full
			// strength again.
			m_textError.StopTweening();
			m_textError.SetDiffuse( RageColor( 0, 1, 0, 1 ) );
			// The first tween changes nothing and so holds the text for three seconds; the second
			// fades it out over one.
			m_textError.BeginTweening( 3 );
			m_textError.BeginTweening( 1 );
			m_textError.SetDiffuse( RageColor( 0, 1, 0, 0 ) );
		}
		else if( m_DeviceIToMap.IsValid() && !IsAxis( m_DeviceIToMap ) && IsAxis( DeviceI ) )
		{
			// A pad's button press often jitters an axis too: keep the button.
			LOG->Trace( "Ignored input; non-axis event already received" );
			// The reverse order is let through: a button that follows an axis replaces it.
			return;
		}
		else
			m_DeviceIToMap = DeviceI;
	}
	else if( bKeyboard )
	{
		const GameInput gi( (GameController) m_iCurController, m_iCurButton );
		switch( DeviceI.button )
		{
		case KB_UP:
			m_iCurButton = std::max( 0, m_iCurButton - 1 );
			break;
		case KB_DOWN:
			// The inner max keeps the cursor at 0 when there are no rows.
			m_iCurButton = std::min( std::max( 0, m_iNumRows - 1 ), m_iCurButton + 1 );
			break;
		case KB_LEFT:
			// From slot 0 of the second controller the cursor moves to the last slot of the first;
			// at the far left it stays put.
			if( m_iCurSlot > 0 )
				--m_iCurSlot;
			else if( m_iCurController > 0 )
			{
				--m_iCurController;
				m_iCurSlot = SLOTS - 1;
			}
			break;
		case KB_RIGHT:
			if( m_iCurSlot < SLOTS - 1 )
				++m_iCurSlot;
			else if( m_iCurController < MAX_GAME_CONTROLLERS - 1 )
			{
				++m_iCurController;
				m_iCurSlot = 0;
			}
			break;
		case KB_ENTER:
		case KB_KP_ENTER:
			m_iWaitingForPress = 2;
			// Forgets the last capture, so that Update waits until a new input arrives.
			m_DeviceIToMap = DeviceInput();
			break;
		case KB_SPACE:
		case KB_DEL:
		case KB_BACK:
			INPUTMAPPER->ClearFromInputMap( gi, m_iCurSlot );
			INPUTMAPPER->AddDefaultMappings();
			INPUTMAPPER->SaveMappingsToDisk();
			break;
		case KB_ESC:
			if( !IsTransitioning() )
			{
				SCREENMAN->PlayStartSound();
				INPUTMAPPER->SaveMappingsToDisk();
				StartTransitioning( SM_ToNextScreen );
				for( int b = 0; b < m_iNumRows; ++b )
					PlayLineCommand( b, "Out" );
			}
			break;
		}
	}

	LOG->Trace( "m_iCurSlot: %d m_iCurController: %d m_iCurButton: %d", m_iCurSlot, m_iCurController, m_iCurButton );
	Refresh();
}

void ScreenMapControllers::HandleScreenMessage( ScreenMessage sm )
{
	if( sm == SM_ToNextScreen )
		SCREENMAN->SetNewScreen( "ScreenOptionsMenu" );
}

int ScreenMapControllers::GetScroll( int iNumButtons, int iCursorButton )
{
	// The first limit stops at the last 15 rows, the second keeps the cursor six rows below the
	// top. With 20 buttons, cursor row 10 gives min(140, 112) = 112 and row 19 gives min(140, 364)
	// = 140; with 15 buttons or fewer the result is 0.
	return std::max( 0, std::min( ( iNumButtons - 15 ) * ROW_HEIGHT, ( iCursorButton - 6 ) * ROW_HEIGHT ) );
}

void ScreenMapControllers::Refresh()
{
	const int iScroll = GetScroll( m_iNumRows, m_iCurButton );
	const float fBottom = ScreenDimensions::GetScreenHeight() - 10;
	for( int b = 0; b < m_iNumRows; ++b )
	{
		const int iY = b * ROW_HEIGHT + FIRST_ROW_Y - iScroll;
		m_Line[b].SetY( (float) iY );
		// Hides rows scrolled past either edge: at a scroll of 112, row 3 would sit at 36 and is
		// hidden, while row 4 sits at 64 and is the top one.
		m_Line[b].SetVisible( iY >= FIRST_ROW_Y && iY <= fBottom );

		for( int c = 0; c < MAX_GAME_CONTROLLERS; ++c )
			for( int s = 0; s < SLOTS; ++s )
			{
				BitmapText &cell = m_textMapping[b][c][s];
				DeviceInput di;
				const bool bMapped = INPUTMAPPER && INPUTMAPPER->GameToDevice( GameInput( (GameController) c, b ), s, di );
				cell.SetText( bMapped ? di.ToString() : CStdString( "------" ) );
				const bool bCursor = c == m_iCurController && b == m_iCurButton && s == m_iCurSlot;
				if( bCursor )
				{
					// The cursor's cell is white, and reddish while a capture is armed.
					cell.SetDiffuse( m_iWaitingForPress != 0 ? RageColor( 1, 0.5f, 0.5f, 1 ) : RageColor( 1, 1, 1, 1 ) );
					cell.SetEffectPulse( 0.5f, 0.5f, 0.6f );
				}
				else
				{
					cell.SetDiffuse( RageColor( 0.5f, 0.5f, 0.5f, 1 ) );
					// Needed for the cell the cursor has just left, which would go on pulsing.
					cell.StopEffect();
				}
			}
	}
}
