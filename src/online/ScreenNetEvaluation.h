#ifndef SCREEN_NET_EVALUATION_H
#define SCREEN_NET_EVALUATION_H

// The results of an online game: the evaluation screen with the connected
// users listed on the side no local player uses. Once the server's
// statistics arrive, the menu buttons step through the users and show each
// one's results in the local player's own displays.

#include "core/global.h"
#include "results/ScreenEvaluation.h"
#include "actors/BitmapText.h"
#include "actors/Quad.h"
#include <memory>
#include <vector>

class ScreenNetEvaluation: public ScreenEvaluation
{
public:
	explicit ScreenNetEvaluation( const CStdString &sName );
	~ScreenNetEvaluation() override;
	void Init() override;
	void HandleScreenMessage( ScreenMessage sm ) override;
	void TweenOffAreas() override;

	void MenuUp( PlayerNumber pn ) override { Step( -1 ); }
	void MenuDown( PlayerNumber pn ) override { Step( +1 ); }
	void MenuLeft( PlayerNumber pn ) override { Step( -1 ); }
	void MenuRight( PlayerNumber pn ) override { Step( +1 ); }
	using ScreenEvaluation::MenuUp;
	using ScreenEvaluation::MenuDown;
	using ScreenEvaluation::MenuLeft;
	using ScreenEvaluation::MenuRight;

	// For tests and tools.
	int GetNumUserTexts() const { return (int) m_vUsers.size(); }
	const BitmapText &GetUserText( int i ) const { return *m_vUsers[i]; }
	int GetShownUser() const { return m_iCurrentPlayer; }
	bool HasStats() const { return m_bHasStats; }
	PlayerNumber GetLocalSide() const { return m_pActivePlayer; }
	// The grade a statistics record's code stands for; none outside 0-7.
	static Grade GradeOfCode( int iCode );

private:
	void RedoUserTexts();
	void Step( int iDir );
	void UpdateStats();

	Quad m_rectUsersBG;
	std::vector<std::unique_ptr<BitmapText>> m_vUsers;
	int m_iCurrentPlayer = 0;
	PlayerNumber m_pActivePlayer = PLAYER_1;
	int m_iShowSide = 2;
	bool m_bHasStats = false;
};

#endif
