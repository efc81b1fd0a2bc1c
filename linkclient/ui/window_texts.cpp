/*
 * Converts the windows' captions and notices from UTF-8 literals to the local encoding once, and
 * hands out one shared table. Code that fills Qt widgets turns an entry back with localToQString,
 * while notices go to the desktop as they are. Some entries are only the start of a message:
 * settingsNotSaved ends in a colon because the reason is appended to it.
 */
#include "linkclient/ui/window_texts.h"

#include "common/encoding.h"

namespace goods::linkclient {

const WindowTexts& windowTexts() {
    // Built on the first call; should several threads come first together, C++ lets one build it
    // while the others wait. The entries must stand in the order WindowTexts declares its members,
    // or this does not compile. A member left out here does compile, but its caption is then
    // empty.
    static const WindowTexts texts{
        .mainTitle = utf8ToLocal("Quenvo实时"),
        .accountGroup = utf8ToLocal("我的账号"),
        .pointsButton = utf8ToLocal("查询积分"),
        .recordsButton = utf8ToLocal("查询记录"),
        .settingsButton = utf8ToLocal("设置"),
        .exportButton = utf8ToLocal("导出数据"),
        .linksGroup = utf8ToLocal("需要解析链接(右键粘贴链接)"),
        .startButton = utf8ToLocal("开始工作"),
        .stopButton = utf8ToLocal("暂停工作"),
        .serialTitle = utf8ToLocal("序号"),
        .goodsIdTitle = utf8ToLocal("商品id"),
        .statusTitle = utf8ToLocal("状态"),
        .linksMenu = utf8ToLocal("导入链接"),
        .pasteEntry = utf8ToLocal("粘贴链接"),
        .clearEntry = utf8ToLocal("清空"),
        .deleteEntry = utf8ToLocal("删除本行"),
        .resumeEntry = utf8ToLocal("继续未完成"),
        .switchAccountEntry = utf8ToLocal("切换账号"),
        .closeQuestion = utf8ToLocal("是否关闭"),
        .recordsTitle = utf8ToLocal("记录"),
        .queueTitle = utf8ToLocal("排队状态"),
        .timeTitle = utf8ToLocal("时间"),
        .batchTitle = utf8ToLocal("批次编号"),
        .loadingLabel = utf8ToLocal("数据加载中_"),
        .recordsMenu = utf8ToLocal("操作"),
        .copyBatchEntry = utf8ToLocal("复制 批次编号"),
        .recordsFilterHint = utf8ToLocal("按商品id或批次编号筛选"),
        .exportTitle = utf8ToLocal("导出数据(在记录 可查看批次编号)"),
        .batchPrompt = utf8ToLocal("请输入批次编号："),
        .exportStartButton = utf8ToLocal("导出"),
        .convertAfterExport = utf8ToLocal("导出后转换"),
        .signInTitle = utf8ToLocal("登录"),
        .accountLabel = utf8ToLocal("账号："),
        .passwordLabel = utf8ToLocal("密码："),
        .rememberAccount = utf8ToLocal("记住账号"),
        .signInButton = utf8ToLocal("登录"),
        .cancelButton = utf8ToLocal("取消"),
        .settingsTitle = utf8ToLocal("设置"),
        .hostLabel = utf8ToLocal("服务器："),
        .portLabel = utf8ToLocal("端口："),
        .linkPrefixLabel = utf8ToLocal("链接前缀："),
        .saveButton = utf8ToLocal("保存"),
        .noAccountNotice = utf8ToLocal("请输入账号和密码"),
        .badHostNotice = utf8ToLocal("服务器地址无效"),
        .badPortNotice = utf8ToLocal("端口无效（1 到 65535）"),
        .settingsSavedNotice = utf8ToLocal("设置已保存"),
        .settingsNotSaved = utf8ToLocal("设置未能保存："),
        .checkingAccount = utf8ToLocal("正在验证账号_"),
        .noServiceReply = utf8ToLocal("服务器无响应，请检查服务器和端口"),
    };
    // The table is not changed after it is built and lasts until the program exits, so callers may
    // hold the reference.
    return texts;
}

}  // namespace goods::linkclient
