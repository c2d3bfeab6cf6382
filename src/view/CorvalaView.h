#pragma once
// CCorvalaView, the only view: shows the image at the top left and the last result beside it (or below
// it when both do not fit side by side) at one zoom, reports the pixel and its values under the mouse,
// and runs every image command through the processing frame. It owns the result raster and the
// settings the commands read.
#include "command/CommandTypes.h"
#include "command/Recipe.h"
#include "command/RecipeFile.h"
#include "platform/Raster.h"
#include "res/Resource.h"
#include "view/CompareModes.h"
#include "view/SelectionTool.h"
#include "view/ViewLayout.h"

#include <QCursor>
#include <QImage>
#include <QWidget>

#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <unordered_map>
#include <vector>

// A raster created on a thread of its own; the thread is joined before the raster is read, at the
// latest when this goes.
struct CRasterMaking {
    CRaster raster;
    std::thread thread;
    CRasterMaking() = default;
    CRasterMaking(const CRasterMaking&) = delete;
    CRasterMaking& operator=(const CRasterMaking&) = delete;
    ~CRasterMaking() { Join(); }
    CRaster Take()
    {
        Join();
        return std::move(raster);
    }
    void Join()
    {
        if (thread.joinable())
            thread.join();
    }
};

class CCommandWorker;
class CCorvalaDoc;

// What a command was run with, kept with its result: enough to record its step and to run it again.
struct CCommandRunRecord {
    int nCommandId = 0;
    CCommandParams params;
    // The random seed was drawn from the clock (a repeat draws a new one) rather than typed.
    bool bClockSeed = true;
    // The steps that made the image it ran on, from the file as opened.
    std::vector<CRecipeStep> imageSteps;
};

// One image of the document's history past the one opened: the steps that made it and the line the
// History panel shows for its last step.
struct CHistoryEntry {
    std::vector<CRecipeStep> steps;
    std::string strLabel;
};

// A result as the view shows it: the picture, what made it and its label.
struct CShownResult {
    CRaster picture;
    std::optional<CCommandRunRecord> run;
    int nExtraHeight = 0;
    std::string strLabel;
};
class CHistogramPanel;
class CSheetWindow;
class CSweepDialog;
struct CSweepRequest;
struct CCommandInfo;
struct CCommandRun;

class CCorvalaView : public QWidget {
    Q_OBJECT
public:
    explicit CCorvalaView(CCorvalaDoc& doc, QWidget* pParent = nullptr);
    ~CCorvalaView() override;

    CCorvalaDoc* GetDocument() const { return &m_doc; }
    void GetImageSize(int& nWidth, int& nHeight) const;

    // Paints the exposed part of the view: white, the image at the top left and the result's top
    // w x (h + m_nExtraHeight) where the layout puts it, both at the current zoom. Only the device
    // pixels inside `exposed` (widget coordinates) are converted.
    void OnDraw(QPainter& dc, const QRect& exposed) const;
    // The result's place in widget coordinates (0, 0 when there is no result).
    QPoint ResultOrigin() const;
    // The width the placement rule uses: the scroll area's viewport, or the view's own width.
    int VisibleWidth() const;

    // Zoom and placement.
    CZoom Zoom() const { return m_zoom; }
    // Fixed: the zoom stays until changed. Fit: the zoom follows the window (Fit to Window). Shrink: as
    // Fit but never above 100 %, the mode of a newly opened image.
    enum class EZoomMode { Fixed, Fit, Shrink };
    EZoomMode ZoomMode() const { return m_eZoomMode; }
    bool IsResultOverImage() const { return m_bResultOver; }
    CViewContent Content() const;
    CViewLayout Layout() const;
    void OnZoomIn();
    void OnZoomOut();
    void OnActualSize();
    void OnFitToWindow();
    void OnResultOverImage();
    // Sets the zoom, keeping the picture point under `anchor` (widget coordinates) where it is.
    void ZoomAbout(CZoom zoom, QPointF anchor);

    // The status text for the pixel under a widget point, "" outside the panes.
    std::string ReadoutAt(QPointF point) const;
    // The image pixel of the last left click on a pane.
    std::optional<QPoint> LastClickedPixel() const { return m_lastClicked; }
    const std::string& ResultLabel() const { return m_strResultLabel; }
    // Counts the results shown so far (see Painted).
    int ResultSerial() const { return m_nResultSerial; }

    // A new or newly opened document: drops the result and shows the new image.
    void OnInitialUpdate();
    // The document's image changed in place (or may have): shows it again, keeps the result.
    void OnUpdate();

    // The command map: runs the handler of the id; false when the view has none.
    bool OnCommand(int nId);
    bool HasCommandHandler(int nId) const;
    // The update rule of the id: whether it is marked; nullopt when it has no rule.
    std::optional<bool> CommandCheckState(int nId) const;

    // Runs any row of the command table through the processing frame. Raster commands do their work on
    // the command worker; the result comes in when it ends.
    void RunCommand(int nId);
    void RunRasterCommand(const CCommandInfo& command);
    CCommandWorker& CommandWorker();
    bool IsCommandRunning() const;
    // Asks the running command to stop; the image and the previous result stay.
    void CancelCommand();
    // m_bmpResult was replaced: shows it, named by the label ("" for none).
    void ResultChanged(const std::string& strLabel = {});

    void OnProperties();
    void OnEditCopy();
    void OnFilePrint();
    void OnFileSave();
    // The result, or the document's image, in the format the name or the dialog's filter picks.
    void OnFileSaveResultAs();
    void OnFileSaveImageAs() { SaveImageAs(); }
    // Chaining: the result becomes the document's image; Undo and Redo walk its history.
    void OnUseResultAsImage();
    void OnEditUndo();
    void OnEditRedo();
    // A tile chosen from a sheet becomes the result as a step of its own: Undo shows the result before
    // it, Redo the chosen one again (ViewResultChoice.cpp).
    void ChooseResult(CShownResult chosen);
    bool CanUndoResultChoice() const;
    bool CanRedoResultChoice() const;
    // The result shown is the image Use Result as Image made of it (a step of the History already).
    bool ResultIsTheImage() const;

    // Recipes: what made the image and the result, and the history of the image.
    // The document's images past the one opened, oldest first; HistoryLevel() of them are applied
    // (the rest are Redo levels).
    const std::vector<CHistoryEntry>& History() const { return m_history; }
    int HistoryLevel() const;
    // Shows the image of history level nLevel (0: the one opened) as Undo and Redo would.
    void ShowHistoryLevel(int nLevel);
    // The recipe of the shown result (nullopt without one), of the document's image.
    std::optional<CRecipe> ResultRecipe() const;
    CRecipe ImageRecipe() const;
    // The file the document was opened from, where its recipe starts (a later Save Image As keeps it).
    const std::string& RecipeInput() const { return m_strRecipeInput; }
    // The last command run, as Repeat Last Command runs it again.
    const std::optional<CCommandRunRecord>& LastRun() const { return m_lastRun; }
    // The name a Save dialog suggests: STEM.COMMAND.png for a result, STEM.png for the image.
    std::string SuggestedResultName() const;
    std::string SuggestedImageName() const;
    void OnCopyCommandLine();
    void OnCopyPython();
    void OnSaveRecipe();
    void OnApplyRecipe();
    // Runs resolved steps one after another on the worker, each made the image (undoable).
    void ApplyRecipeSteps(std::vector<CResolvedStep> steps);
    void OnRepeatLastCommand();
    // The random seed of the commands without a dialog of their own (prototyping); none: the clock.
    std::optional<std::uint32_t> m_optFixedSeed;
    void OnRandomSeed();
    // Save Image As: false when nothing was written (the dialog cancelled, a failure shown).
    bool SaveImageAs();
    // Whether the id's command can run now; nullopt when it has no rule.
    std::optional<bool> CommandEnableState(int nId) const;

    // Edge-detection and resolution settings.
    void OnOutputType();
    void OnMonochrome();
    void OnColour();
    void OnFormulaType();
    void OnDifferenceAnd();
    void OnDifferenceOr();
    void OnSummation();
    void OnInverse();
    void OnMask();
    void OnResolution(int nId);
    void OnPrototypingResolution();
    // The mask, formula, output type and resolution kept from the last run of the program, and
    // keeping them (after every change of them).
    void RestoreKeptSettings();
    void KeepSettings() const;
    // Drops the menu below the toolbar button of `nId`, its item nDefaultItem (by position, -1 for none)
    // drawn as the default; the chosen command comes back to the view. Nothing drops without the button.
    void ShowDropDownMenu(int nId, int nMenuId, int nDefaultItem);
    // How the view finds the toolbar button of a command id (the frame owns the toolbars).
    void SetToolButtonLookup(std::function<QWidget*(int nId)> lookup) { m_toolButtonOf = std::move(lookup); }

    int m_nExtraHeight = 0;
    CViewSettings m_settings;
    CRaster m_bmpResult;
    QCursor m_hCursor;

    QSize sizeHint() const override;

    // Comparing in one pane (Toggle, Difference, Split) or two (Side by Side), and View > Zoom to...
    const CCompareState& Compare() const { return m_compare; }
    void SetCompareMode(ECompareMode eMode);
    // Toggle: the one pane shows the image instead of the result, or back; enters Toggle first.
    void FlipToggle();
    void SetSplitColumn(int nSplitX);
    // The largest difference the Difference pane is scaled by (0 when it has none).
    int DifferenceLargest() const { return m_difference.nLargest; }
    // The corner hint when the result lies outside the visible part ("" otherwise).
    std::string ResultHintText() const;
    void OnZoomTo();

    // The rectangle dragged on a pane, in image pixels (ViewSelection.cpp); Esc or a click clears it.
    std::optional<CCropRect> Selection() const;
    void SetSelection(std::optional<CCropRect> selection);
    // Image > Crop to Selection: the selection becomes the image, one step that Undo takes back.
    void OnCropToSelection();
    // Makes the part of the image in the rectangle the image, one step of the history; false after
    // telling the user why not.
    bool CropImageTo(const CCropRect& rect);

    // Tools > Compare Settings... (ViewSweep.cpp): the non-modal dialog, the sweep on the worker and
    // the sheet window it opens. StartSweep checks every run first (false with the reason); the runs
    // report their percentage through onProgress and their end through onEnd ("" when done).
    void OnCompareSettings();
    bool StartSweep(const CSweepRequest& request, bool bOnSelection, std::function<void(int nPercent)> onProgress,
                    std::function<void(const std::string& strMessage)> onEnd, std::string& strError);
    CSweepDialog* CompareSettingsDialog() const { return m_pSweepDialog; }
    CSheetWindow* LastSheetWindow() const;
    // A tile of the sheet becomes the result, as if its run had been run alone (for a selection's
    // sheet it is run on the whole image, through the worker).
    void UseSweepRun(const CSheetWindow& sheet, std::size_t nRun);

    // View > Histogram Panel (ViewHistogramPanel.cpp): a dock of the frame, made on first use.
    void OnHistogramPanel();
    CHistogramPanel* HistogramPanel() const { return m_pHistogramPanel; }
    // The image as painted, and a count of its changes, for the panel.
    std::shared_ptr<const CRaster> DocumentPicture() const { return m_pDocument; }
    int DocumentSerial() const { return m_nDocumentSerial; }

signals:
    // A paint of the view ended; nResultSerial counts the results shown so far.
    void Painted(int nResultSerial);
    // What the frame that holds the view shows: the view knows nothing of it.
    // Pane 0: the pixel under the mouse, or a running command's stage text.
    void StatusText(const std::string& strText);
    // A prompt of the string table in pane 0 (AFX_IDS_IDLEMESSAGE: the idle text).
    void MessagePrompt(int nId);
    void ZoomTextChanged(const QString& strZoom);
    void ResultLabelChanged(const QString& strLabel);
    // The document's image was replaced (chaining, undo, redo): its title may change.
    void DocumentImageReplaced();
    // The document's history or the step of the shown result changed.
    void HistoryChanged();
    // A text for pane 0 that stays a moment, then gives way to the idle text ("Saved x.png").
    void Notice(const QString& strText);
    // The image was saved under a new name (Save Image As).
    void DocumentSaved();
    void CommandCancelled();
    // A running command's progress, in the order it reports it (see CFrameProgress).
    void ProgressPercent(float fPercent);
    void ProgressControlCreated(int nUpper, int nStep);
    void ProgressStepped(int nSteps);
    void ProgressControlDestroyed();
    void IdleText(const std::string& strText);

protected:
    void paintEvent(QPaintEvent* pEvent) override;
    void resizeEvent(QResizeEvent* pEvent) override;
    void mouseMoveEvent(QMouseEvent* pEvent) override;
    void mousePressEvent(QMouseEvent* pEvent) override;
    void wheelEvent(QWheelEvent* pEvent) override;
    void keyPressEvent(QKeyEvent* pEvent) override;
    void leaveEvent(QEvent* pEvent) override;
    void mouseReleaseEvent(QMouseEvent* pEvent) override;
    bool event(QEvent* pEvent) override;

private:
    // Returns the path written, "" when nothing was.
    std::string SavePictureAs(const CRaster& picture, int nRows, const QString& strTitle,
                              const std::string& strSuggested);
    // Starts a prepared job on the worker; a record of it goes with its result.
    void StartCommandRun(std::shared_ptr<CCommandRun> pRun, int nExtraHeight, bool bClockSeed);
    // Runs a command with these parameters and no dialog (a recipe's step, a repeat).
    bool RunCommandWith(const CCommandInfo& command, const CCommandParams& params, bool bClockSeed);
    void RunNextRecipeStep();
    void CopyText(const std::string& strText, const QString& strNotice);
    // The shown picture's recipe (the result's, else the image's) made into text by `make` and copied.
    void CopyRecipeText(const std::function<std::string(const CRecipe&, const std::string&, const std::string&)>& make,
                        const QString& strNotice);
    std::string m_strRecipeInput; // the file the document was opened from
    void BuildCommandMap();
    void BuildViewCommands();
    void BuildSettingsCommands();
    void RunHistogram(const CCommandInfo& command);
    void TakeCommandResult(CCommandRun& run, int nExtraHeight);
    void UpdateLayout();
    void DocumentImageChanged();
    // Starts making a spare of the image's size unless there is one.
    void PrepareSpare();
    QSize ViewportSize() const;
    QSize ContentSize() const;
    double DeviceRatio() const;
    // A reduced pane no larger than the window, rendered whole once and then only copied, as long as
    // its picture, zoom and place stay.
    struct CPaneCache {
        QImage image;
        const void* pPixels = nullptr;
        int nSerial = -1;
        CZoom zoom;
        int nRows = 0;
        int cx = 0, cy = 0;
    };
    void DrawPane(QPainter& dc, const QRect& exposed, const CPaneRect& pane, const CRaster& raster, int nRows,
                  CZoom zoom, double dRatio, CPaneCache* pCache = nullptr, int nSerial = 0) const;
    void ShowZoom();

    CCorvalaDoc& m_doc;
    int m_nImageWidth = 0;
    int m_nImageHeight = 0;
    // The image as painted, decoded once per document change; commands read it as their source when
    // it is what PaintDocument paints (m_bDocumentIsSource), instead of decoding the image again.
    std::shared_ptr<const CRaster> m_pDocument = std::make_shared<const CRaster>();
    bool m_bDocumentIsSource = false;
    // The result shown before the current one: the next command computes into its memory, which is
    // mapped already, rather than into a fresh raster. For a new image size one is made meanwhile on
    // a thread of its own, so that the first command finds one too.
    CRaster m_bmpSpare;
    std::unique_ptr<CRasterMaking> m_pMaking;
    CZoom m_zoom = kZoomActual;
    EZoomMode m_eZoomMode = EZoomMode::Shrink;
    bool m_bResultOver = false;
    std::optional<QPoint> m_lastClicked;
    int m_nWheelDelta = 0; // Ctrl+wheel turns not yet a whole zoom step
    std::string m_strResultLabel;
    int m_nResultSerial = 0;
    int m_nDocumentSerial = 0;
    mutable CPaneCache m_imageCache;
    mutable CPaneCache m_resultCache;
    std::unordered_map<int, std::function<void()>> m_commandMap;
    std::unordered_map<int, std::function<bool()>> m_checkRules;
    CCommandWorker* m_pWorker = nullptr; // a child, made on first use
    std::function<QWidget*(int nId)> m_toolButtonOf;
    std::unordered_map<int, std::function<bool()>> m_enableRules;
    std::vector<CHistoryEntry> m_history;
    std::optional<CCommandRunRecord> m_resultRun; // what made m_bmpResult
    // The results before (Undo) and after (Redo) the chosen tiles. They hold only while nothing else
    // changed the image or the result since the last choice, whose serials they keep.
    std::vector<CShownResult> m_resultUndo;
    std::vector<CShownResult> m_resultRedo;
    int m_nChoiceResultSerial = -1;
    int m_nChoiceDocumentSerial = -1;
    int m_nUsedResultSerial = -1;
    int m_nUsedDocumentSerial = -1;
    bool ResultChoicesHold() const;
    CShownResult TakeShownResult();
    void ShowResult(CShownResult shown);
    void StepResultChoice(std::vector<CShownResult>& from, std::vector<CShownResult>& to);
    std::optional<CCommandRunRecord> m_lastRun;
    std::deque<CResolvedStep> m_pendingSteps; // a recipe's steps still to run
    bool m_bApplyingRecipe = false;           // the running command is a recipe's step

    // Comparing (ViewCompare.cpp).
    void BuildCompareCommands();
    // Draws the one pane of Toggle, Difference or Split; false in Side by Side.
    bool DrawComparePane(QPainter& dc, const QRect& exposed, const CViewLayout& layout, double dRatio) const;
    void DrawResultHint(QPainter& dc) const;
    // Repaints on scrolling, so that the corner hint follows (once the view is in its scroll area).
    void FollowScrolling();
    // Pane 0 goes back to the idle text when the pointer leaves the panes.
    void ClearReadout();
    bool StartSplitDrag(QPointF point);
    bool DragSplit(QPointF point);
    std::string CompareReadoutSuffix() const;
    const CDifferencePicture& CurrentDifference() const;
    CCompareState m_compare;
    mutable CDifferencePicture m_difference;
    mutable int m_nDifferenceResultSerial = -1;
    mutable int m_nDifferenceDocumentSerial = -1;
    mutable CPaneCache m_differenceCache;
    bool m_bDraggingSplit = false;
    bool m_bReadoutShown = false;
    bool m_bFollowsScrolling = false;

    // Selecting (ViewSelection.cpp).
    void BuildSelectionCommands();
    void BeginSelection(QPointF point);
    // True while the left button drags a selection: the status bar then shows the rectangle.
    bool DragSelection(QPointF point);
    void EndSelection();
    void DrawSelection(QPainter& dc, const CViewLayout& layout, double dRatio) const;
    std::optional<CCropRect> m_selection;
    std::optional<CImagePoint> m_selectionAnchor;
    QPointF m_selectionPress;
    bool m_bSelectionDragged = false;

    // Comparing settings (ViewSweep.cpp).
    void BuildSweepCommands();
    CSweepDialog* m_pSweepDialog = nullptr; // a child window, made on first use
    QObject* m_pLastSheet = nullptr;        // cleared when that window goes
    CHistogramPanel* m_pHistogramPanel = nullptr;
};
