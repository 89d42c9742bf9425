#ifndef SCREEN_BOOKKEEPING_H
#define SCREEN_BOOKKEEPING_H

// The operator's view of the coin ledger: eight pages (the last 7 days, the
// last 52 weeks, the days of the week and the hours of the day, for inserted
// coins and for service credits) under a line of all-time totals. Left and
// Right page; Start and Back leave for "ScreenOptionsMenu".

#include "core/global.h"
#include "engine/ScreenWithMenuElements.h"
#include "actors/BitmapText.h"

class ScreenBookkeeping: public ScreenWithMenuElements
{
public:
	explicit ScreenBookkeeping( const CStdString &sName );
	~ScreenBookkeeping() override;
	void Init() override;
	void Update( float fDeltaTime ) override;
	void Input( const DeviceInput &DeviceI, InputEventType type, const GameInput &GameI, const MenuInput &MenuI, const StyleInput &StyleI ) override;
	void HandleScreenMessage( ScreenMessage sm ) override;

	void MenuLeft( PlayerNumber pn ) override;
	void MenuRight( PlayerNumber pn ) override;
	void MenuStart( PlayerNumber pn ) override;
	void MenuBack( PlayerNumber pn ) override;
	void MenuCoin( PlayerNumber pn ) override;
	using ScreenWithMenuElements::MenuLeft;
	using ScreenWithMenuElements::MenuRight;
	using ScreenWithMenuElements::MenuStart;
	using ScreenWithMenuElements::MenuBack;
	using ScreenWithMenuElements::MenuCoin;

	enum { NUM_VIEWS = 8, NUM_COLUMNS = 4 };
	int GetView() const { return m_iView; }

	// The texts of a view as the screen shows them: the totals line, the
	// title and the four columns, with the columns' alignments (-1: kept).
	struct Texts
	{
		CStdString sAllTime, sTitle, sData[NUM_COLUMNS];
		int iAlign[NUM_COLUMNS] = { -1, -1, -1, -1 };
	};
	static Texts BuildTexts( int iView );

private:
	void ChangeView( int iView );

	int m_iView = 0;
	// What the texts were built from: rebuilt when the view, the ledger or
	// the clock hour changes, not every frame.
	int m_iBuiltView = -1, m_iBuiltChange = -1;
	int64_t m_iBuiltHour = -1;

	BitmapText m_textAllTime, m_textTitle, m_textData[NUM_COLUMNS];
};

#endif
