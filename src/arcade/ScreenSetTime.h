/*
 * Declares the clock-setting screen and the numbering of its six fields. The menu handlers go
 * through ChangeSelection, which picks the field, and ChangeValue, which turns an edit of that
 * field into a new time offset. The getters expose the selection, the offset and the shown text
 * without allowing changes.
 */
#ifndef SCREEN_SET_TIME_H
#define SCREEN_SET_TIME_H

// The operator's clock screen: six fields from year to second, edited as an
// offset from the wall clock so the shown time keeps running; Start on
// "Second" writes it to the system clock.

#include "core/global.h"
#include "engine/ScreenWithMenuElements.h"
#include "actors/BitmapText.h"

// The order is the order of the rows from top to bottom. The values index both text arrays and the
// name table in the .cpp file, so a new field needs a name at the same place there.
enum SetTimeSelection
{
	SET_TIME_YEAR, SET_TIME_MONTH, SET_TIME_DAY, SET_TIME_HOUR, SET_TIME_MINUTE, SET_TIME_SECOND,
	NUM_SET_TIME_SELECTIONS
};
CStdString SetTimeSelectionToString( int x );

class ScreenSetTime: public ScreenWithMenuElements
{
public:
	explicit ScreenSetTime( const CStdString &sName );
	void Init() override;
	void Update( float fDeltaTime ) override;
	void Input( const DeviceInput &DeviceI, InputEventType type, const GameInput &GameI, const MenuInput &MenuI, const StyleInput &StyleI ) override;

	void MenuUp( PlayerNumber pn ) override;
	void MenuDown( PlayerNumber pn ) override;
	void MenuLeft( PlayerNumber pn ) override;
	void MenuRight( PlayerNumber pn ) override;
	void MenuStart( PlayerNumber pn ) override;
	void MenuSelect( PlayerNumber pn ) override;
	void MenuBack( PlayerNumber pn ) override;
	using ScreenWithMenuElements::MenuUp;
	using ScreenWithMenuElements::MenuDown;
	using ScreenWithMenuElements::MenuLeft;
	using ScreenWithMenuElements::MenuRight;
	using ScreenWithMenuElements::MenuStart;
	using ScreenWithMenuElements::MenuSelect;
	using ScreenWithMenuElements::MenuBack;

	int GetSelection() const { return m_Selection; }
	int64_t GetTimeOffset() const { return m_iTimeOffset; }
	// i must be a valid row, 0 to 5; it isn't checked.
	CStdString GetValueText( int i ) const { return m_textValue[i].GetText(); }

private:
	void ChangeValue( int iDelta );
	void ChangeSelection( int iDelta );
	tm EditedTime( int64_t iNow ) const;

	int m_Selection = SET_TIME_YEAR;
	// Seconds added to the wall clock, negative for an earlier time; 0 shows the clock as it is.
	int64_t m_iTimeOffset = 0;
	BitmapText m_textTitle[NUM_SET_TIME_SELECTIONS];
	BitmapText m_textValue[NUM_SET_TIME_SELECTIONS];
};

#endif
